// Terminal bytes in reads of any size and at any times: the decoder never
// holds more than one incomplete sequence and always flushes at its deadline.

#include "platform/posix/key_decoder.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "fuzz_check.h"

using kumo::fuzz::check;
using namespace kumo::platform::posix;

namespace {

// ESC ESC before a sequence of the longest form that is still waited for.
constexpr std::size_t kLongestPending = 65;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  KeyDecoder decoder;
  std::int64_t now = 0;
  while (input.remaining_bytes() > 0) {
    const auto length = input.ConsumeIntegralInRange<std::size_t>(0, 80);
    now += input.ConsumeIntegralInRange<std::int64_t>(0, 40);
    const std::string bytes = input.ConsumeBytesAsString(length);
    for (const KeyEvent& event : decode_keys(decoder, bytes, now)) {
      check(event.kind != KeyEvent::Kind::key || event.code != 0 || !event.console.empty(),
            "a key event names a key");
    }
    check(decoder.pending.size() <= kLongestPending, "pending stays bounded");
    if (const auto deadline = decoder_deadline(decoder)) {
      check(*deadline <= now + kEscapeTimeoutMs, "the deadline is never later than a timeout");
    }
  }
  if (const auto deadline = decoder_deadline(decoder)) {
    decode_keys(decoder, "", *deadline);
    check(decoder.pending.empty(), "a call at the deadline flushes everything");
  }
  return 0;
}
