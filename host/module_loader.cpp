/*
 * Finds a shared library by file name in a list of folders, loads it and looks up one entry point.
 * When this fails, the returned record carries a reason that ReportUnloadableModule can put into a
 * message for the user.
 */
#include "host/module_loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>

#include "host/user_output.h"

namespace host {

std::vector<std::string> ModuleFolders() {
  std::vector<std::string> folders;
  std::error_code error;
  // The program's own folder comes first, so a module beside the executable wins over one in the
  // built-in folder. If the link cannot be read, only the built-in folder is searched.
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error && program.has_parent_path()) folders.push_back(program.parent_path().string());
  folders.emplace_back(TAMSEL_MODULE_DIR);
  return folders;
}

LoadedModule LoadModuleFrom(const std::vector<std::string>& folders, std::string_view file_name,
                            const char* entry_name) {
  LoadedModule module;
  for (const std::string& folder : folders) {
    const std::string path = folder + "/" + std::string(file_name);
    // Only a missing file moves the search on. The first file found settles the result, even if it
    // fails to load.
    if (access(path.c_str(), F_OK) != 0) continue;
    // RTLD_NOW makes unresolved functions fail here, where the reason can be reported, and not at
    // their first call.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
      const char* why = dlerror();
      module.reason = why ? why : path + ": cannot be loaded";
      return module;
    }
    module.entry = dlsym(library, entry_name);
    if (!module.entry) {
      module.reason = path + " has no " + entry_name;
      // Closed only when the entry is missing; otherwise the library stays loaded, because the
      // entry points into it.
      dlclose(library);
    }
    return module;
  }
  module.reason = "not found in";
  // Two folders read as "not found in /a nor /b".
  for (size_t i = 0; i < folders.size(); ++i) module.reason += (i == 0 ? " " : " nor ") + folders[i];
  return module;
}

LoadedModule LoadModule(std::string_view file_name, const char* entry_name) {
  return LoadModuleFrom(ModuleFolders(), file_name, entry_name);
}

void ReportUnloadableModule(std::string_view file_name, std::string_view reason, std::string_view consequence) {
  ReportProblem("the module " + std::string(file_name) + " cannot be loaded (" + std::string(reason) + "); " +
                std::string(consequence));
}

}  // namespace host
