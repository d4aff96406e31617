// The same bytes in one read, byte by byte, cut once anywhere into two reads
// and cut where the input says, all at one time: the same key events.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "platform/posix/key_decoder.h"

using kumo::fuzz::check;
using namespace kumo::platform::posix;

namespace {

using Events = std::vector<KeyEvent>;
constexpr std::int64_t kNow = 1000;
// Every single cut costs a decode of the whole input: keep inputs short.
constexpr std::size_t kLongest = 512;

// Decodes the reads at one time and flushes at the deadline.
Events decode_reads(const std::string& bytes, const std::vector<std::size_t>& cuts) {
  KeyDecoder decoder;
  Events events;
  std::size_t from = 0;
  auto read = [&](std::string_view part) {
    for (KeyEvent& e : decode_keys(decoder, part, kNow)) events.push_back(std::move(e));
  };
  for (const std::size_t cut : cuts) {
    read(std::string_view(bytes).substr(from, cut - from));
    from = cut;
  }
  read(std::string_view(bytes).substr(from));
  if (const auto deadline = decoder_deadline(decoder)) {
    for (KeyEvent& e : decode_keys(decoder, "", *deadline)) events.push_back(std::move(e));
  }
  return events;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const auto cut_seed = input.ConsumeIntegral<std::uint32_t>();
  const std::string bytes = input.ConsumeRemainingBytesAsString();
  if (bytes.size() > kLongest) return 0;
  const Events whole = decode_reads(bytes, {});

  std::vector<std::size_t> every;
  for (std::size_t i = 1; i < bytes.size(); ++i) every.push_back(i);
  check(decode_reads(bytes, every) == whole, "byte by byte gives what one read gives");

  for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
    check(decode_reads(bytes, {cut}) == whole, "two reads give what one read gives");
  }

  // Cuts where the seed's bits say, repeating over a long input.
  std::vector<std::size_t> chosen;
  for (std::size_t i = 1; i < bytes.size(); ++i) {
    if ((cut_seed >> (i % 32) & 1U) != 0) chosen.push_back(i);
  }
  check(decode_reads(bytes, chosen) == whole, "reads cut anywhere give what one read gives");
  return 0;
}
