#pragma once
// The printing backend linked into the program, for tests; the game loads
// the same backend from its print module (UsePrintModule, host/cairo/pdf_printer.h).

namespace host {

// Makes the linked backend the one the printer opens with.
void UseCupsPrinting();

}  // namespace host
