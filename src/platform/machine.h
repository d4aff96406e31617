#pragma once
// One implementation of each kind of platform service: what the selector
// asks of DOS, the BIOS and the hardware goes through these and nothing else.

#include "platform/buzzer.h"
#include "platform/clock.h"
#include "platform/console_hooks.h"
#include "platform/dos_files.h"
#include "platform/dos_memory.h"
#include "platform/environment.h"
#include "platform/function_keys.h"
#include "platform/kept_comments.h"
#include "platform/keyboard.h"
#include "platform/loader_link.h"
#include "platform/process.h"
#include "platform/text_vram.h"

namespace kumo::platform {

struct Machine {
  TextVram& screen;
  Keyboard& keyboard;
  Buzzer& buzzer;
  DosFiles& files;
  DosMemory& memory;
  Environment& environment;
  LoaderLink& loader;
  FunctionKeys& function_keys;
  ConsoleHooks& hooks;
  Clock& clock;
  Process& process;
  // The last start's comments; none on a host that keeps nothing.
  KeptComments* kept = nullptr;
};

}  // namespace kumo::platform
