#pragma once
// The Machine of a terminal or console host, put together once: the kinds
// every host serves alike over its state (host_services.h), and the host's
// own files, hooks and clock.

#include "platform/host_services.h"
#include "platform/machine.h"

namespace kumo::platform {

// Host: a HostState with the calls host_services.h names. Files and Clock
// are made over the host; Hooks stands alone.
template <class Host, class Files, class Hooks, class Clock>
struct HostMachine {
  explicit HostMachine(Host& host)
      : keyboard(host),
        screen(host, keyboard),
        buzzer(host),
        files(host),
        environment(host),
        loader(host),
        function_keys(host),
        clock(host),
        process(host),
        machine{screen, keyboard,      buzzer, files, host.memory, environment,
                loader, function_keys, hooks,  clock, process} {}
  HostMachine(const HostMachine&) = delete;
  HostMachine& operator=(const HostMachine&) = delete;

  HostKeys<Host> keyboard;
  HostScreen<Host> screen;
  HostBuzzer<Host> buzzer;
  Files files;
  HostEnvironment<Host> environment;
  BlockLoaderLink<Host> loader;
  BlockFunctionKeys<Host> function_keys;
  Hooks hooks;
  Clock clock;
  HostEnd<Host> process;
  Machine machine;
};

}  // namespace kumo::platform
