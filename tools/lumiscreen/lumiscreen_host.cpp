// lumiscreen-host: a small host program for the splash library. It loads the
// library, shows a splash for an application key, waits for its end and
// prints the address handed back by a clicked hot spot.
#include <dlfcn.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "common/command_line.h"

namespace {

using cli::CommandLine;

constexpr const char* kUsage =
    "usage: lumiscreen-host APPKEY [--last] [--local] [--soversion N | --library FILE]\n"
    "       lumiscreen-host --help | --version\n"
    "  --last          show the splash this application showed last\n"
    "  --local         hot spots hand their address back (printed, control\n"
    "                  characters escaped) instead of opening the browser\n"
    "  --soversion N   load version N of the library (liblumiscreen.so.N)\n"
    "  --library FILE  load the library from FILE\n"
    "Exit status: 0 done, 1 failed (one line on stderr says why), 64 wrong usage.\n";

const CommandLine kCommandLine("lumiscreen-host", kUsage);

using DisplayFunction = int (*)(const char*);
using VoidFunction = void (*)();
using HandleLocallyFunction = void (*)(char*, int*);

struct Library {
  DisplayFunction display = nullptr;
  DisplayFunction display_last = nullptr;
  VoidFunction remove = nullptr;
  HandleLocallyFunction handle_locally = nullptr;
  VoidFunction deinitialize = nullptr;
};

template <typename Function>
void Resolve(void* handle, const char* name, Function& function, const char*& missing) {
  function = reinterpret_cast<Function>(dlsym(handle, name));
  if (!function && !missing) missing = name;
}

// Valid UTF-8 sequence at `at` of a code point from U+00A0 on: its length; else 0.
size_t PrintableSequence(std::string_view text, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  const size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                        : lead >= 0xE0 && lead <= 0xEF ? 3
                        : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                       : 0;
  if (length == 0 || at + length > text.size()) return 0;
  char32_t code = lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    code = code << 6 | (byte(at + i) & 0x3F);
  }
  constexpr char32_t kSmallest[] = {0, 0, 0xA0, 0x800, 0x10000};  // below: C1 controls, or overlong
  const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  return code >= kSmallest[length] && code <= 0x10FFFF && !surrogate ? length : 0;
}

// The text with control characters (C0, DEL, C1) and bytes that are no UTF-8
// as \xHH, and "\" doubled, so that what is printed is what the text holds.
std::string EscapeControls(std::string_view text) {
  std::string escaped;
  for (size_t at = 0; at < text.size();) {
    const unsigned char byte = static_cast<unsigned char>(text[at]);
    if (byte >= 0x20 && byte < 0x7F) {
      if (byte == '\\') escaped += '\\';
      escaped += static_cast<char>(byte);
      ++at;
    } else if (size_t length = PrintableSequence(text, at)) {
      escaped.append(text.substr(at, length));
      at += length;
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02x", byte);
      escaped += hex;
      ++at;
    }
  }
  return escaped;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    if (std::optional<int> status = kCommandLine.AnswerStandardOption(argv[1])) return *status;
  }
  std::string app_key, library_file = "liblumiscreen.so";
  bool last = false, local = false;
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    if (argument == "--last") {
      last = true;
    } else if (argument == "--local") {
      local = true;
    } else if (argument == "--soversion" && i + 1 < argc) {
      std::string version = argv[++i];
      if (version.empty() || version.find_first_not_of("0123456789") != std::string::npos) {
        return kCommandLine.UsageError("--soversion needs a number");
      }
      library_file = "liblumiscreen.so." + version;
    } else if (argument == "--library" && i + 1 < argc) {
      library_file = argv[++i];
    } else if (!argument.empty() && argument[0] != '-' && app_key.empty()) {
      app_key = argument;
    } else {
      return kCommandLine.UsageError("unexpected " + argument);
    }
  }
  if (app_key.empty()) return kCommandLine.UsageError("no application key");

  void* handle = dlopen(library_file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return kCommandLine.Failure(library_file, dlerror());
  Library library;
  const char* missing = nullptr;
  Resolve(handle, "vsxDisplaySplashScreen", library.display, missing);
  Resolve(handle, "vsxDisplayLastSplashScreen", library.display_last, missing);
  Resolve(handle, "vsxRemoveSplashScreen", library.remove, missing);
  Resolve(handle, "vsxHandleHotspotsLocally", library.handle_locally, missing);
  Resolve(handle, "vsxDeinitialize", library.deinitialize, missing);
  if (missing) {
    dlclose(handle);
    return kCommandLine.Failure(library_file, std::string("no function ") + missing);
  }

  char address[2048] = {};
  int size = sizeof address;
  if (local) library.handle_locally(address, &size);
  (last ? library.display_last : library.display)(app_key.c_str());
  library.remove();
  library.deinitialize();
  if (local && size != 0 && address[0] != 0) {
    // The address comes from the store: a line feed or an escape sequence in
    // it must not reach the terminal as such.
    std::printf("%s%s\n", EscapeControls(address).c_str(), size < 0 ? " (cut short)" : "");
  }
  dlclose(handle);
  return 0;
}
