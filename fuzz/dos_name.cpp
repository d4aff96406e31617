// DOS names of any host names: upper-casing keeps the length, 8.3 forms and
// aliases are 8.3 names of their own, and a pattern spread once matches as
// the pattern matched name by name.

#include "platform/posix/dos_name.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "platform/short_names.h"

using kumo::fuzz::check;
using namespace kumo::platform;
using namespace kumo::platform::posix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string pattern = input.ConsumeRandomLengthString(16);
  const auto attempt = input.ConsumeIntegralInRange<unsigned>(0, 999999);
  const std::string name = input.ConsumeRemainingBytesAsString();

  check(dos_upper(name).size() == name.size(), "upper case keeps the length");
  const auto sjis = utf8_to_cp932(name);
  if (sjis) static_cast<void>(cp932_to_utf8(*sjis));
  static_cast<void>(cp932_to_utf8(name));

  const auto short_name = short_form(name);
  if (short_name) {
    check(short_name->size() <= 12, "an 8.3 form fits 8.3");
    check(short_form(*short_name) == short_name, "an 8.3 form is its own 8.3 form");
  }
  const std::string alias = alias_name(name, sjis, attempt);
  check(alias.size() <= 12, "an alias fits 8.3");
  check(short_form(alias) == alias, "an alias is an 8.3 name");

  const DosPattern spread(pattern);
  for (const std::string& candidate : {name, alias, short_name.value_or("")}) {
    check(spread.matches(candidate) == matches_pattern(pattern, candidate),
          "a pattern spread once matches as the pattern does");
  }
  static_cast<void>(has_wildcards(pattern));
  return 0;
}
