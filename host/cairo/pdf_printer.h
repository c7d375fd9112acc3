#pragma once
// The printing backend as the program chooses it (host/printer.h): PDF pages
// rendered with cairo and sent to the default CUPS destination, or written to
// the file TAMSEL_PRINT_TO names (A4 paper without margins). The game loads
// the backend from its print module at the first print; tests link it.
#include "host/cairo/print_functions.h"

namespace host {

// The print module, loaded when the game first opens the printer; when it
// cannot be loaded, that is said once on stderr and there is no printer.
void UsePrintModule();
// A backend's functions (null: no printer).
void UsePrintFunctions(const TamselPrinting* printing);

}  // namespace host
