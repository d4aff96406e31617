#include "app/function_key.h"

#include "core/selector.h"

namespace kumo::app {

void function_key(core::Selector& sel, std::span<std::uint8_t, 16> buffer, std::uint16_t key,
                  FunctionKeyAccess access) {
  platform::FunctionKeys& keys = sel.machine().function_keys;
  if (access == FunctionKeyAccess::read) {
    keys.read_definition(key, buffer);
  } else {
    keys.set_definition(key, buffer);
  }
}

}  // namespace kumo::app
