// The game program. The command line is ignored.
#include "host/resource_image.h"
#include "resources/program_resources.h"

int main() {
  host::InstallProgramResources(EmbeddedProgramResources());
  return 0;
}
