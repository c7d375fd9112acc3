/*
 * Hands the linked backend's function table to the printer setup.
 */
#include "host/cairo/linked_printing.h"

#include "host/cairo/pdf_printer.h"

namespace host {

void UseCupsPrinting() { UsePrintFunctions(tamsel_printing(kPrintingVersion)); }

}  // namespace host
