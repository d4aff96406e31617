#pragma once
// Security attributes that let this user alone at a new file: a protected
// access list (nothing inherited) with one entry, the user's own.

#include <windows.h>

#include <cstdint>
#include <vector>

namespace kumo::platform::win32 {

class PrivateAccess {
 public:
  PrivateAccess();
  PrivateAccess(const PrivateAccess&) = delete;
  PrivateAccess& operator=(const PrivateAccess&) = delete;

  // nullptr when this process's user or the list could not be had.
  SECURITY_ATTRIBUTES* attributes() { return ready_ ? &attributes_ : nullptr; }

 private:
  std::vector<std::uint8_t> user_;  // a TOKEN_USER
  std::vector<std::uint8_t> list_;  // an ACL
  SECURITY_DESCRIPTOR descriptor_{};
  SECURITY_ATTRIBUTES attributes_{};
  bool ready_ = false;
};

}  // namespace kumo::platform::win32
