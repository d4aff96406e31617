#include "session_end.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace kumo::window {
namespace {

TEST(WindowSession, ReadsTheStateAndTheSessionPastAnyCommandName) {
  struct Case {
    const char* line;
    std::optional<ProcessStat> stat;
  };
  const Case cases[] = {
      {"4242 (kumo) S 4241 4242 4242 34816 4242 4194560", ProcessStat{'S', 4242}},
      {"77 (sh) x) (y) Z 1 70 71 0 -1", ProcessStat{'Z', 71}},
      {"5 (a b) R 1 5 5\n", ProcessStat{'R', 5}},
      {"5 (kumo)", std::nullopt},
      {"5 (kumo) S 1 x 5", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const auto stat = parse_stat(c.line);
    ASSERT_EQ(stat.has_value(), c.stat.has_value());
    if (!stat) continue;
    EXPECT_EQ(stat->state, c.stat->state);
    EXPECT_EQ(stat->session, c.stat->session);
  }
}

TEST(WindowSession, FindsThisProcessInItsSession) {
  const auto members = session_members(::getsid(0));
  EXPECT_NE(std::find(members.begin(), members.end(), ::getpid()), members.end());
}

}  // namespace
}  // namespace kumo::window
