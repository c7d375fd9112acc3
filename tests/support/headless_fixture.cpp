/*
 * Sets the host to a known state around each test; a derived SetUp must call this one before
 * Display(), whose pointer is null until then.
 */
#include "tests/support/headless_fixture.h"

#include "host/clock.h"
#include "host/direct_draw.h"
#include "host/resource_image.h"
#include "resources/program_resources.h"

void HeadlessTest::SetUp() {
  host::InstallProgramResources(EmbeddedProgramResources());
  host::UseFakeClock();
  host::FailDirectDrawStep(host::DirectDrawStep::kNone);
  display_ = &host::UseHeadlessDisplay();
}

void HeadlessTest::TearDown() {
  host::UseHeadlessDisplay();
  host::UseRealClock();
}
