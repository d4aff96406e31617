/*
 * Checks the link between the selector and the loader's block against a simulated machine:
 * recognising the block, claiming it through its status byte, moving the 36-byte state record in
 * and out, and leaving a command tail. Most tests build a block filled with a marker, call one or
 * more link functions, then compare raw bytes, so a write in the wrong place shows as well as a
 * missing one. Order matters throughout: storing and loading work only after open_loader_block has
 * set loader_known on that Selector, while hand_over opens the block itself. Status changes with
 * these calls, to 1 on opening and to 2 on handing over.
 */
#include "core/loader_link.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/selector.h"
#include "platform/sim/sim_machine.h"

namespace kumo::core {
namespace {

// Differs from the bytes these tests expect to be written next to it, such as the CR, so a marker
// still in place proves that the write stopped there.
constexpr std::uint8_t kUntouched = 0xAA;

// A block made by the simulated loader, its tail and state area filled with a
// marker so that every byte written shows.
struct LoaderFixture {
  // sim must stay declared before sel: members are built in this order, and sel is constructed
  // from sim.machine().
  sim::SimMachine sim;
  Selector sel{sim.machine()};

  // The defaults describe a block whose status is 1 and whose state area holds a whole record.
  explicit LoaderFixture(std::uint8_t status = 1, std::uint16_t state_size = 36) {
    sim.make_loader_block(status, state_size);
    auto& block = *sim.loader_block;
    // Filling starts at kTailAt and, with the next line, runs to the block's end. What the loader
    // wrote below the tail is left alone, since without the signature no test could open the
    // block.
    std::fill(block.begin() + kTailAt, block.begin() + sim::kStateAreaAt, kUntouched);
    std::fill(block.begin() + sim::kStateAreaAt, block.end(), kUntouched);
  }
  // Needs a block to be present; after sim.loader_block.reset() there is nothing to refer to.
  std::vector<std::uint8_t>& block() { return *sim.loader_block; }
  // Stores low byte first, the order block_word reads: 0x03F0 becomes F0 at `at` and 03 after it.
  void set_word(std::size_t at, std::uint16_t word) {
    block()[at] = static_cast<std::uint8_t>(word & 0xFF);
    block()[at + 1] = static_cast<std::uint8_t>(word >> 8);
  }
};

// Copies count bytes from at so that a mismatch prints as a list. There is no range check: at +
// count must lie within the block.
std::vector<std::uint8_t> bytes_of(const std::vector<std::uint8_t>& block, std::size_t at,
                                   std::size_t count) {
  return {block.begin() + static_cast<std::ptrdiff_t>(at),
          block.begin() + static_cast<std::ptrdiff_t>(at + count)};
}

// A record whose fields are nearly all different and nonzero, so that a swapped or dropped field
// breaks equality. The two windows differ from each other, and last_page_rows is negative to show
// that the sign survives the trip through a 16-bit word. The key bytes run from 0x41 to 0x50,
// which lets a single index tell whether it was carried.
SelectorState distinct_state() {
  SelectorState s;
  s.command = CommandCode::shell;
  s.options = 0x11;
  s.action_window = ListWindow::comment;
  s.cursor_row = 12;
  s.window = ListWindow::file_name;
  s.page = 3;
  s.last_page = 9;
  s.entry_count = 187;
  s.last_page_rows = -6;
  for (std::size_t i = 0; i < s.saved_function_key.size(); ++i) {
    s.saved_function_key[i] = static_cast<std::uint8_t>(0x41 + i);
  }
  s.sort_mode = SortMode::by_comment;
  return s;
}

TEST(LoaderLinkOpen, SignatureDifferingAtAnyPositionIsNoLoader) {
  // A new fixture for each of the eight positions keeps exactly one byte wrong at a time; a
  // comparison that stopped early would miss the later ones.
  for (std::size_t position = 0; position < 8; ++position) {
    LoaderFixture f(2);
    f.block()[kSignatureAt + position] ^= 0x20;  // "QX_loder" with one letter's case changed
    const auto before = f.block();
    EXPECT_EQ(open_loader_block(f.sel), std::nullopt) << "position " << position;
    EXPECT_EQ(f.block(), before) << "position " << position;
    EXPECT_FALSE(f.sel.loader_known) << "position " << position;
    // hand_over opens the block again and meets the same signature, so it must refuse before
    // writing status or tail.
    EXPECT_FALSE(hand_over(f.sel, "vz")) << "position " << position;
    EXPECT_EQ(f.block(), before) << "position " << position;
  }
}

TEST(LoaderLinkOpen, NoParentBlockIsNoLoader) {
  sim::SimMachine sim;
  Selector sel(sim.machine());
  EXPECT_EQ(open_loader_block(sel), std::nullopt);
  EXPECT_FALSE(hand_over(sel, "vz"));
  // Refused because loader_known was never set, before the block is even asked for.
  EXPECT_EQ(store_state(sel, 36), std::nullopt);
}

TEST(LoaderLinkOpen, BlockTooShortForTheLongestTailIsNoLoader) {
  // The longest tail ends with its CR at 1C6h: one byte less cannot hold it.
  LoaderFixture f(2);
  // The size test comes before the signature test and before the status write, so the block must
  // stay unchanged although its signature and status are good.
  f.block().resize(0x1C6);
  f.block().shrink_to_fit();
  const auto before = f.block();
  EXPECT_EQ(open_loader_block(f.sel), std::nullopt);
  EXPECT_EQ(f.block(), before);
}

TEST(LoaderLinkOpen, GivesStatusReadAndWritesOne) {
  // Any other value comes back as read: the start-up decides what it means.
  for (const std::uint8_t status : {std::uint8_t{1}, std::uint8_t{2}, std::uint8_t{5}}) {
    LoaderFixture f(status);
    EXPECT_EQ(open_loader_block(f.sel), status);
    EXPECT_EQ(f.block()[kStatusAt], 1);
    EXPECT_TRUE(f.sel.loader_known);
  }
}

TEST(LoaderLinkOpen, ABlockHoldingZeroIsNoLoaderThoughItsStatusBecomesOne) {
  LoaderFixture f(0);
  EXPECT_EQ(open_loader_block(f.sel), std::nullopt);
  EXPECT_EQ(f.block()[kStatusAt], 1);
  // The status is overwritten before the value read is tested for zero, so the refusal happens
  // once: the next call reads 1 and accepts the block.
  EXPECT_EQ(open_loader_block(f.sel), 1) << "what the first call wrote";
}

// hand_over depends on this: when it reopens a block claimed at start-up it reads 1, which is not
// zero, and goes on.
TEST(LoaderLinkOpen, SecondCallGivesTheOneTheFirstWrote) {
  LoaderFixture f(2);
  EXPECT_EQ(open_loader_block(f.sel), 2);
  EXPECT_EQ(open_loader_block(f.sel), 1);
  EXPECT_EQ(f.block()[kStatusAt], 1);
}

TEST(LoaderLinkHandOver, ShortCommandGetsSlashCAndCarriageReturn) {
  LoaderFixture f(2);
  ASSERT_EQ(open_loader_block(f.sel), 2);
  EXPECT_TRUE(hand_over(f.sel, "vz"));
  EXPECT_EQ(f.block()[kStatusAt], 2);
  // Length byte, "/C ", the two command letters and the CR make seven bytes; the eighth shows that
  // nothing follows the CR.
  EXPECT_EQ(bytes_of(f.block(), kTailAt, 8),
            (std::vector<std::uint8_t>{0x7C, 0x2F, 0x43, 0x20, 0x76, 0x7A, 0x0D, kUntouched}));
}

TEST(LoaderLinkHandOver, LengthByteIs7CWhateverTheLength) {
  LoaderFixture f;
  open_loader_block(f.sel);
  // This command has 31 characters against two in the test above, yet the first byte is the same,
  // so it is no count of the characters written.
  ASSERT_TRUE(hand_over(f.sel, "A:\\COMMAND.COM /c A:\\$KUMO$.BAT"));
  EXPECT_EQ(f.block()[kTailAt], 0x7C);
}

TEST(LoaderLinkHandOver, LongCommandIsCutTo125BytesWithCarriageReturnAt1C6) {
  LoaderFixture f;
  open_loader_block(f.sel);
  std::string command;
  // The characters repeat every 43, from '0' to 'Z', so a copy shifted by a few bytes would not
  // match. 130 is five more than the tail can take.
  for (int i = 0; i < 130; ++i) command.push_back(static_cast<char>('0' + i % 43));
  ASSERT_TRUE(hand_over(f.sel, command));
  EXPECT_EQ(bytes_of(f.block(), 0x146, 3), (std::vector<std::uint8_t>{'/', 'C', ' '}));
  // The command starts at 149h, after the length byte at 145h and the three bytes of "/C ". 149h +
  // 125 = 1C6h, which is where the CR must land.
  EXPECT_EQ(bytes_of(f.block(), 0x149, 125),
            std::vector<std::uint8_t>(command.begin(), command.begin() + 125));
  EXPECT_EQ(f.block()[0x1C6], 0x0D);
  EXPECT_EQ(f.block()[0x1C7], kUntouched);
}

TEST(LoaderLinkHandOver, LongestTailFitsABlockThatEndsAtItsCarriageReturn) {
  LoaderFixture f;
  // The smallest block that is accepted, one byte longer than the one refused in
  // BlockTooShortForTheLongestTailIsNoLoader. Together they pin the limit from both sides.
  f.block().resize(0x1C7);
  f.block().shrink_to_fit();  // so that a write past the end is caught by the sanitizer
  ASSERT_EQ(open_loader_block(f.sel), 1);
  ASSERT_TRUE(hand_over(f.sel, std::string(200, 'x')));
  EXPECT_EQ(f.block()[0x1C6], 0x0D);
}

TEST(LoaderLinkHandOver, EmptyCommandIsTheEmptyTail) {
  struct Case {
    std::string command;
    const char* why;
  };
  // The second string is given its length, since a plain literal would already end at the zero and
  // repeat the first case. An empty tail is a valid hand-over, so the result is true and the
  // status 2, but it has neither "/C " nor the 7Ch length byte.
  for (const Case& c : {Case{"", "empty"}, Case{std::string("\0vz", 3), "ends at its zero"}}) {
    LoaderFixture f;
    open_loader_block(f.sel);
    ASSERT_TRUE(hand_over(f.sel, c.command)) << c.why;
    EXPECT_EQ(f.block()[kStatusAt], 2) << c.why;
    EXPECT_EQ(bytes_of(f.block(), kTailAt, 3), (std::vector<std::uint8_t>{0x00, 0x0D, kUntouched}))
        << c.why;
  }
}

TEST(LoaderLinkHandOver, CommandEndsAtItsZeroByte) {
  LoaderFixture f;
  open_loader_block(f.sel);
  // The length 7 keeps the zero and "junk" in the string, so it is the tail writer that has to
  // stop at the zero.
  ASSERT_TRUE(hand_over(f.sel, std::string("vz\0junk", 7)));
  EXPECT_EQ(bytes_of(f.block(), 0x149, 4), (std::vector<std::uint8_t>{'v', 'z', 0x0D, kUntouched}));
}

TEST(LoaderLinkState, StoreThenLoadCarriesAll36Bytes) {
  LoaderFixture f(2);
  ASSERT_EQ(open_loader_block(f.sel), 2);
  f.sel.state = distinct_state();
  // The result is the block's state_size word, not the number of bytes copied; the two merely
  // agree here.
  EXPECT_EQ(store_state(f.sel, 36), 36);
  const auto stored = encode_state(distinct_state());
  EXPECT_EQ(bytes_of(f.block(), sim::kStateAreaAt, 36),
            std::vector<std::uint8_t>(stored.begin(), stored.end()));
  EXPECT_EQ(f.block()[sim::kStateAreaAt + 36], kUntouched);

  // Clearing the record first makes sure that the values compared below come from the block.
  f.sel.state = SelectorState{};
  EXPECT_EQ(load_state(f.sel, 36), 36);
  EXPECT_EQ(f.sel.state, distinct_state());
}

// The records the selector leaves behind, byte for byte as the loader keeps
// them: each code is stored as the word it has always been.
TEST(LoaderLinkState, StoredRecordsKeepTheirBytes) {
  struct Case {
    const char* why;
    SelectorState state;
    std::array<std::uint8_t, kStateBytes> bytes;
  };
  const std::array<std::uint8_t, 16> exit_key = {'E', 'X', 'I', 'T', 0x0D};
  // Words are stored low byte first: command at byte 0, options at 2, action_window at 4,
  // cursor_row at 6, window at 8, page at 10, last_page at 12, entry_count at 14, last_page_rows
  // at 16, the 16 key bytes at 18 and sort_mode at 34. In the shell record, 45 entries stand as 2D
  // 00 at byte 14.
  const Case cases[] = {
      {"a first start: every field zero", SelectorState{}, {}},
      {"leaving for the shell from the comment window, sorted by name",
       {CommandCode::shell, 0, ListWindow::none, 3, ListWindow::comment, 1, 2, 45, 5, exit_key,
        SortMode::by_name},
       {0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x10, 0x00, 0x01, 0x00,
        0x02, 0x00, 0x2D, 0x00, 0x05, 0x00, 'E',  'X',  'I',  'T',  0x0D, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00}},
      {"a run with GRPH and CTRL from the file-name window, sorted by comment",
       {CommandCode::act_on_selection,
        kOptionGrph | kOptionCtrl,
        ListWindow::file_name,
        19,
        ListWindow::file_name,
        0,
        0,
        20,
        20,
        {},
        SortMode::by_comment},
       {0x04, 0x00, 0x18, 0x00, 0x02, 0x00, 0x13, 0x00, 0x02, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x14, 0x00, 0x14, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00}},
      {"vz's console, in directory order",
       {CommandCode::vz_console,
        0,
        ListWindow::comment,
        0,
        ListWindow::comment,
        9,
        9,
        200,
        20,
        {},
        SortMode::directory_order},
       {0x06, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x10, 0x00, 0x09, 0x00,
        0x09, 0x00, 0xC8, 0x00, 0x14, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
      {"vz with SHIFT from the file-name window",
       {CommandCode::vz,
        kOptionShift,
        ListWindow::file_name,
        1,
        ListWindow::file_name,
        0,
        0,
        2,
        2,
        {},
        SortMode::by_name},
       {0x0E, 0x00, 0x01, 0x00, 0x02, 0x00, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x02, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    LoaderFixture f(2);
    ASSERT_EQ(open_loader_block(f.sel), 2);
    f.sel.state = c.state;
    EXPECT_EQ(store_state(f.sel, 36), 36);
    EXPECT_EQ(bytes_of(f.block(), sim::kStateAreaAt, 36),
              std::vector<std::uint8_t>(c.bytes.begin(), c.bytes.end()));

    // The selector started again reads the same record back.
    Selector again(f.sim.machine());
    // A new Selector does not know the loader yet, so it must open before loading. It reads 1
    // because the first open wrote that and store_state leaves the status alone.
    ASSERT_EQ(open_loader_block(again), 1);
    EXPECT_EQ(load_state(again, 36), 36);
    EXPECT_EQ(again.state, c.state);
  }
}

TEST(LoaderLinkState, SmallStateAreaCarriesOnlyItsBytes) {
  LoaderFixture f(2, 20);
  ASSERT_EQ(open_loader_block(f.sel), 2);
  f.sel.state = distinct_state();
  // 20 bytes end inside the saved key: nine words take bytes 0 to 17, leaving room for two key
  // bytes.
  EXPECT_EQ(store_state(f.sel, 36), 20);
  const auto stored = encode_state(distinct_state());
  EXPECT_EQ(bytes_of(f.block(), sim::kStateAreaAt, 20),
            std::vector<std::uint8_t>(stored.begin(), stored.begin() + 20));
  EXPECT_EQ(bytes_of(f.block(), sim::kStateAreaAt + 20, 16),
            std::vector<std::uint8_t>(16, kUntouched));

  // Loading fills the first 20 bytes; the rest of the record keeps its values.
  SelectorState before;
  before.saved_function_key.fill(0x33);
  before.sort_mode = SortMode::by_name;
  f.sel.state = before;
  EXPECT_EQ(load_state(f.sel, 36), 20);
  // Builds the result the way load_state does: encode the current record, lay the area's bytes
  // over its front, decode the whole.
  auto expected_bytes = encode_state(before);
  std::copy_n(stored.begin(), 20, expected_bytes.begin());
  EXPECT_EQ(f.sel.state, decode_state(expected_bytes));
  EXPECT_EQ(f.sel.state.cursor_row, 12);
  EXPECT_EQ(f.sel.state.sort_mode, SortMode::by_name);
  EXPECT_EQ(f.sel.state.saved_function_key[1], 0x42);  // byte 19: inside the area
  EXPECT_EQ(f.sel.state.saved_function_key[2], 0x33);  // byte 20: not carried
}

TEST(LoaderLinkState, ByteCountBelowStateSizeLimitsTheCopy) {
  LoaderFixture f(2, 36);
  open_loader_block(f.sel);
  f.sel.state = distinct_state();
  // The first four bytes are command and options. The result is still 36, so a caller cannot learn
  // from it how much was copied.
  EXPECT_EQ(store_state(f.sel, 4), 36);
  EXPECT_EQ(f.block()[sim::kStateAreaAt + 3], 0x00);  // high byte of options
  EXPECT_EQ(f.block()[sim::kStateAreaAt + 4], kUntouched);
}

TEST(LoaderLinkState, WithoutALoaderNothingIsCopied) {
  struct Case {
    const char* why;
    bool make_block;
    bool open;
    bool drop_block_after_open;
  };
  for (const Case& c : {Case{"no block at all", false, false, false},
                        Case{"block never opened", true, false, false},
                        Case{"block gone after it was found", true, true, true}}) {
    sim::SimMachine sim;
    Selector sel(sim.machine());
    if (c.make_block) sim.make_loader_block(2, 36);
    if (c.open) open_loader_block(sel);
    if (c.drop_block_after_open) sim.loader_block.reset();
    // Taken after opening, which itself changes the status byte.
    const auto block_before = sim.loader_block;
    sel.state = distinct_state();
    // The first two cases fail on loader_known. In the third it is still true, so only the renewed
    // look at the block's size stops the copy.
    EXPECT_EQ(store_state(sel, 36), std::nullopt) << c.why;
    EXPECT_EQ(sim.loader_block, block_before) << c.why;
    EXPECT_EQ(load_state(sel, 36), std::nullopt) << c.why;
    EXPECT_EQ(sel.state, distinct_state()) << c.why;
    // hand_over finds the block by itself; with none to find it writes nothing.
    if (!c.make_block || c.drop_block_after_open) {
      // The block that was never opened is left out here, because hand_over would open it and
      // succeed.
      EXPECT_FALSE(hand_over(sel, "vz")) << c.why;
      EXPECT_EQ(sim.loader_block, block_before) << c.why;
    }
  }
}

TEST(LoaderLinkState, MalformedStateAreaNeverReachesPastTheBlock) {
  struct Case {
    std::uint16_t offset;
    std::uint16_t size;
    std::size_t written;  // bytes of the record that land in the block
    const char* why;
  };
  // The simulated block ends at 400h, so an area at 3F0h has 400h - 3F0h = 16 bytes left of the 36
  // it claims. An offset at or past the end gives an empty area. In the last row the record's own
  // length is the limit, not the size word.
  for (const Case& c :
       {Case{0x03F0, 36, 16, "area runs past the block's end"},
        Case{0x03FF, 36, 1, "one byte left"}, Case{0x0400, 36, 0, "area starts at the block's end"},
        Case{0xFFFF, 0xFFFF, 0, "both words at their maximum"},
        Case{sim::kStateAreaAt, 0xFFFF, 36, "huge size: the record's 36 bytes only"}}) {
    LoaderFixture f(2);
    f.block().shrink_to_fit();  // the sanitizer sees any write past the end
    f.set_word(kStateOffsetAt, c.offset);
    f.set_word(kStateSizeAt, c.size);
    ASSERT_EQ(open_loader_block(f.sel), 2) << c.why;
    f.sel.state = distinct_state();
    const auto before = f.block();
    // The size word comes back as the block holds it, even where fewer bytes or none were copied.
    EXPECT_EQ(store_state(f.sel, 36), c.size) << c.why;
    ASSERT_EQ(f.block().size(), before.size()) << c.why;
    const auto record = encode_state(distinct_state());
    // Goes over the whole block, so a stray write before the area is caught as well as one behind
    // it.
    for (std::size_t i = 0; i < f.block().size(); ++i) {
      const std::size_t offset = c.offset;
      const bool in_area = i >= offset && i < offset + c.written;
      const std::uint8_t expected = in_area ? record[i - offset] : before[i];
      ASSERT_EQ(f.block()[i], expected) << c.why << ", byte " << i;
    }

    // Loading takes what the block holds and keeps the rest of the record.
    SelectorState other;
    f.sel.state = other;
    EXPECT_EQ(load_state(f.sel, 36), c.size) << c.why;
    auto expected_bytes = encode_state(other);
    // With written at 0 nothing is laid over, and the load must give back the record it started
    // from.
    std::copy_n(record.begin(), c.written, expected_bytes.begin());
    EXPECT_EQ(f.sel.state, decode_state(expected_bytes)) << c.why;
  }
}

}  // namespace
}  // namespace kumo::core
