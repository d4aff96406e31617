// kumo-selector on a POSIX terminal. Started by the loader `kumo`; started
// any other way it shows its no-loader message and ends.

#include "platform/posix/posix_machine.h"
#include "selector_program.h"

int main(int argc, char** argv) {
  if (const auto status = kumo::selector::answer_call(argc, argv)) return *status;
  // Like the loader, before the block is asked for.
  kumo::platform::posix::keep_from_other_processes();
  kumo::platform::posix::PosixMachine host(kumo::platform::posix::options_from_environment());
  return kumo::selector::run_selector(host);
}
