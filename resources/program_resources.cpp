/*
 * Views the bytes between two externally linked symbols as a span, without copying.
 */
#include "resources/program_resources.h"

extern "C" const uint8_t tamsel_res_begin[];
extern "C" const uint8_t tamsel_res_end[];

std::span<const uint8_t> EmbeddedProgramResources() {
  return {tamsel_res_begin, static_cast<size_t>(tamsel_res_end - tamsel_res_begin)};
}
