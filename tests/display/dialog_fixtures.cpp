/*
 * Reads the compiled dialog image whole from a path given by a macro. The scope installs those
 * bytes from its own member, which keeps them alive until its destructor has put the embedded
 * resources back.
 */
#include "tests/display/dialog_fixtures.h"

#include <fstream>
#include <iterator>

#include "host/resource_image.h"
#include "resources/program_resources.h"

std::vector<uint8_t> TestDialogResources() {
  std::ifstream in(TAMSEL_TEST_DIALOGS_RES, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TestDialogResourcesScope::TestDialogResourcesScope() : image_(TestDialogResources()) {
  host::InstallProgramResources(image_);
}

TestDialogResourcesScope::~TestDialogResourcesScope() { host::InstallProgramResources(EmbeddedProgramResources()); }
