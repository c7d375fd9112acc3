#pragma once
// How a script reaches the interpreter: read by name (relative to the
// current folder), else through the interpreter's stream factory; then
// compiled when it is a text, or read when it is in the compiled form.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/script/compiler.h"
#include "engine/script/program.h"

class ZQIStream;

// Opens a script the interpreter could not open by name; null when there is none.
using ZQScriptStreamFactory = std::unique_ptr<ZQIStream> (*)(const std::string& name);

// Reads the script or include `name`: the file of that name in the current
// folder, else along the search path through a file stream (so that the file
// cache applies); only a script that is not there at all is asked of the
// factory. An empty script is an empty text. Every failure is fatal: a name
// not found ("can't find NAME" without a factory, "NAME not found" with one),
// a script over 16 MB ("NAME is too large") or that cannot be read ("NAME
// cannot be read"), and a text of 65,536 bytes or more ("Script too long").
// Names that would leave the data folders (absolute, with a drive, with "..")
// are never opened.
ZQScriptRead ReadScriptSource(const std::string& name, ZQScriptStreamFactory factory);

// Loads a script into `program`: compiled from text, or read from the
// compiled form, its words added to the (freshly initialised) variable table.
ZQScriptCompilation LoadScriptProgram(const std::string& name, ZQScriptStreamFactory factory, ZQScriptProgram& program);
