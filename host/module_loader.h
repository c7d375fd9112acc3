#pragma once
// The program's own modules: small shared objects, built with the program,
// that bring the libraries of one backend (movies, printing) into the runs
// that use it and no others. A module is looked for beside the program, then
// in the folder the project installs its modules to; once loaded it stays
// for the rest of the run.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct LoadedModule {
  void* entry = nullptr;  // the module's entry function; null when the module cannot be loaded
  std::string reason;     // why it cannot
};

// The folders a module is looked for in, in order: the program's own, then the install folder.
std::vector<std::string> ModuleFolders();

// Loads the module file `file_name` from the first of `folders` that holds
// it and finds its entry function `entry_name`.
LoadedModule LoadModuleFrom(const std::vector<std::string>& folders, std::string_view file_name,
                            const char* entry_name);
LoadedModule LoadModule(std::string_view file_name, const char* entry_name);

// Says on stderr that the module cannot be loaded, why, and what therefore fails.
void ReportUnloadableModule(std::string_view file_name, std::string_view reason, std::string_view consequence);

// A module's functions of `version`, which its entry function `entry_name`
// hands out (`const Functions* entry(uint32_t version)`); null, said on
// stderr, when the module cannot be loaded or has none of that version.
template <typename Functions>
const Functions* LoadModuleFunctions(std::string_view file_name, const char* entry_name, uint32_t version,
                                     std::string_view consequence) {
  using Entry = const Functions* (*)(uint32_t);
  const LoadedModule module = LoadModule(file_name, entry_name);
  const Functions* functions = module.entry ? reinterpret_cast<Entry>(module.entry)(version) : nullptr;
  if (!functions) {
    ReportUnloadableModule(file_name,
                           module.entry ? "it has no functions of version " + std::to_string(version) : module.reason,
                           consequence);
  }
  return functions;
}

}  // namespace host
