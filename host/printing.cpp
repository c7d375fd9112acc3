/*
 * Keeps the chosen factory in a function-local static, so it is ready whenever the first caller
 * sets or asks for it.
 */
#include "host/printer.h"

#include <utility>

namespace host {
namespace {

PrinterFactory& ChosenFactory() {
  static PrinterFactory factory;
  return factory;
}

}  // namespace

std::unique_ptr<Printer> Printer::OpenDefault(bool landscape) {
  return ChosenFactory() ? ChosenFactory()(landscape) : nullptr;
}

void UsePrinterBackend(PrinterFactory factory) { ChosenFactory() = std::move(factory); }

}  // namespace host
