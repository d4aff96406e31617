#pragma once
// How the entries of one host directory get their DOS names, and which entry
// a DOS path component names among them: the same rules on every host, over
// each host's own record of an entry. An entry record holds
//   std::optional<std::string> sjis;  // its name in code page 932, when it converts
//   std::string dos_name;             // set here: 8.3, Shift_JIS, upper case
//   bool aliased;                     // set here: dos_name is an alias
// and host_name(entry) gives the bytes of its host name in UTF-8, which its
// aliases are made from (short_names.h).

#include <concepts>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/short_names.h"

namespace kumo::platform {

template <class Entry>
concept DosNamedEntry = requires(Entry e) {
  { e.sjis } -> std::convertible_to<std::optional<std::string>>;
  { e.dos_name } -> std::convertible_to<std::string>;
  { e.aliased } -> std::convertible_to<bool>;
};

// Names entries sorted by the bytes of their host names. An entry takes its
// own 8.3 form unless an entry before it has the same form, else the first
// attempt at an alias that no other entry holds, entries taken in order.
// Own forms go first, so an alias never takes a name's own form from it. So
// a name depends on the rest of the directory only where two names meet,
// and every process names a directory alike. Returns how many aliases were
// tried.
template <DosNamedEntry Entry, class HostName>
std::size_t assign_dos_names(std::vector<Entry>& sorted, HostName host_name) {
  std::unordered_set<std::string> taken;
  taken.reserve(sorted.size() * 2);
  std::vector<bool> named(sorted.size(), false);
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    if (!sorted[i].sjis) continue;
    if (auto form = short_form(*sorted[i].sjis); form && taken.insert(*form).second) {
      sorted[i].dos_name = std::move(*form);
      sorted[i].aliased = false;
      named[i] = true;
    }
  }
  std::size_t attempts = 0;
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    if (named[i]) continue;
    for (unsigned attempt = 0;; ++attempt) {
      ++attempts;
      std::string alias = alias_name(host_name(sorted[i]), sorted[i].sjis, attempt);
      if (taken.insert(alias).second) {
        sorted[i].dos_name = std::move(alias);
        sorted[i].aliased = true;
        break;
      }
    }
  }
  return attempts;
}

// Whether a component may name an entry by its host name. A host that looks
// its own names up itself, by its own rules of case, leaves them out.
enum class HostNameMatch { matched, left_to_host };

// The entry a DOS path component names, or nullptr. In this order: the host
// name byte for byte (when host names are matched), the DOS name, the
// Shift_JIS form of the host name, the host name without regard to ASCII
// case (when host names are matched), and last an alias the entry would have
// had beside names since gone (what an earlier process called it). All but
// the first compare letters without regard to case.
template <DosNamedEntry Entry, class HostName>
const Entry* match_component(const std::vector<Entry>& entries, std::string_view component,
                             HostNameMatch host_names, HostName host_name) {
  const bool by_host_name = host_names == HostNameMatch::matched;
  if (by_host_name) {
    for (const auto& e : entries) {
      if (host_name(e) == component) return &e;
    }
  }
  const std::string upper = dos_upper(component);
  for (const auto& e : entries) {
    if (e.dos_name == upper) return &e;
  }
  for (const auto& e : entries) {
    if (e.sjis && dos_upper(*e.sjis) == upper) return &e;
  }
  if (by_host_name) {
    const std::string folded = ascii_upper(component);
    for (const auto& e : entries) {
      if (ascii_upper(host_name(e)) == folded) return &e;
    }
  }
  // Only an alias's form can be an alias given beside other names.
  if (upper.find('~') == std::string::npos) return nullptr;
  for (unsigned attempt = 0; attempt < kAliasAttemptsMatched; ++attempt) {
    for (const auto& e : entries) {
      if (e.aliased && alias_name(host_name(e), e.sjis, attempt) == upper) return &e;
    }
  }
  return nullptr;
}

}  // namespace kumo::platform
