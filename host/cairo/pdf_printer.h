#pragma once
// The printing backend: each document is rendered as a PDF with cairo and, at
// its end, sent to the default CUPS destination as one job. With
// TAMSEL_PRINT_TO=FILE.pdf set, the PDF is written to that file instead (A4
// paper without margins).
#include "host/printer.h"

namespace host {

// Chooses this backend (host/printer.h).
void UseCupsPrinting();

}  // namespace host
