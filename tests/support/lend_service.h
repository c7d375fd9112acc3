#pragma once
// Installs the services as they stand with one of them replaced, so that a
// test lends only what it serves (the fixtures reset them all afterwards).
#include "engine/script/services.h"

template <class Member, class Value>
void LendService(Member ZQServices::*member, Value value) {
  ZQServices services = Services();
  services.*member = value;
  InstallServices(services);
}
