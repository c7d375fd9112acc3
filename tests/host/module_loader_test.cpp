// The program's modules found in the first folder that holds them, and what
// is said when a module cannot be loaded: the folders looked in, the loader's
// reason, or the entry function it lacks.
#include "host/module_loader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/cairo/print_functions.h"
#include "host/movie/movie_decoder.h"
#include "tests/support/temp_folder.h"

namespace {

TEST(ModuleLoader, AModuleComesFromTheFirstFolderThatHoldsIt) {
  // The empty folder is searched first, so finding the module shows that a folder without the file
  // is passed over.
  TempFolder empty;
  const host::LoadedModule module =
      host::LoadModuleFrom({empty.Path(), TAMSEL_BUILT_MODULES}, host::kMovieModuleFile, host::kMovieDecoderEntry);
  ASSERT_NE(module.entry, nullptr) << module.reason;
  // The loader hands back an untyped address, so the cast must name the exact type of the entry
  // function that was looked up.
  const auto entry = reinterpret_cast<TamselMovieDecoderEntry>(module.entry);
  EXPECT_NE(entry(host::kMovieDecoderVersion), nullptr);
  EXPECT_EQ(entry(host::kMovieDecoderVersion + 1), nullptr) << "a version the module does not have";
}

TEST(ModuleLoader, WhatCannotBeLoadedSaysWhy) {
  TempFolder folder;
  // The file has a module's name but not its content, so it is found and then fails to load.
  folder.Write("tamsel-movie.so", "not a shared object\n");
  struct Case {
    const char* name;
    std::vector<std::string> folders;
    const char* file;
    const char* entry;
    std::string reason;  // the start of the reason
  };
  // The second case also lists the folder of good modules: a file that is found but cannot be
  // loaded ends the search there. In the third the module loads, and only the function is missing.
  const Case cases[] = {
      {"nowhere",
       {folder.File("a"), folder.File("b")},
       "tamsel-print.so",
       host::kPrintingEntry,
       "not found in " + folder.File("a") + " nor " + folder.File("b")},
      {"not a shared object",
       {folder.Path(), TAMSEL_BUILT_MODULES},
       "tamsel-movie.so",
       host::kMovieDecoderEntry,
       folder.File("tamsel-movie.so") + ": "},
      {"another module's entry",
       {TAMSEL_BUILT_MODULES},
       "tamsel-print.so",
       host::kMovieDecoderEntry,
       std::string(TAMSEL_BUILT_MODULES) + "/tamsel-print.so has no tamsel_movie_decoder"},
  };
  for (const Case& c : cases) {
    const host::LoadedModule module = host::LoadModuleFrom(c.folders, c.file, c.entry);
    EXPECT_EQ(module.entry, nullptr) << c.name;
    // Only the start is compared, since the text after "tamsel-movie.so: " is the system loader's
    // own.
    EXPECT_EQ(module.reason.substr(0, c.reason.size()), c.reason) << c.name;
  }
}

TEST(ModuleLoader, TheProgramsOwnFolderComesFirst) {
  const std::vector<std::string> folders = host::ModuleFolders();
  // The size must hold before the two folders are read by index.
  ASSERT_EQ(folders.size(), 2u);
  EXPECT_EQ(folders[0], TAMSEL_TEST_FOLDER);
  EXPECT_EQ(folders[1], TAMSEL_MODULE_DIR);
}

}  // namespace
