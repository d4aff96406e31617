#include "platform/host_idle.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace kumo::platform {
namespace {

// A host whose sleeps end as the script says: 'k' a key came, '.' the
// clock's next second; each present draws while `drawing` says so.
struct ScriptedHost {
  explicit ScriptedHost(std::string sleeps_end, bool draws = false)
      : wakes(std::move(sleeps_end)), drawing(draws) {}

  std::string wakes;
  std::size_t woken = 0;
  std::vector<int> queue;
  bool woke_by_clock = false;
  IdleSettling settling;
  bool drawing = false;
  int presents = 0;
  std::string log;  // per idle call: 's' slept, 'r' returned at once

  void present() {
    ++presents;
    if (drawing) settling.drawn = true;
  }
  void sleep_until_next_second() {
    log.back() = 's';
    if (wakes.at(woken++) == 'k') queue.push_back(1);
  }
  void idle() {
    log.push_back('r');
    idle_until_next_second(*this);
  }
};

TEST(HostIdle, SleepsUntilTheNextSecondButLetsTheCallerDrawItFirst) {
  struct Case {
    const char* name;
    std::string wakes;  // how each sleep ends
    std::string log;    // what each idle call did
  };
  const Case cases[] = {
      // The second that woke it is drawn before the next sleep.
      {"the clock wakes it", "..", "srsr"},
      // The caller takes the key (below) and the next call sleeps at once.
      {"a key wakes it", "kk", "ss"},
      {"a key, then the clock", "k..", "ssrs"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedHost host(c.wakes);
    for (std::size_t call = 0; call < c.log.size(); ++call) {
      host.idle();
      host.queue.clear();
    }
    EXPECT_EQ(host.log, c.log);
    EXPECT_EQ(host.presents, static_cast<int>(c.log.size()));
  }
}

TEST(HostIdle, AWaitingKeyOrAChangingScreenReturnsAtOnce) {
  ScriptedHost waiting("");
  waiting.queue.push_back(1);
  waiting.idle();
  waiting.idle();
  EXPECT_EQ(waiting.log, "rr");

  // A screen that never settles still sleeps, two settling calls after
  // each sleep; the call that draws the new second is not one of them.
  ScriptedHost drawing("..", true);
  for (int call = 0; call < 7; ++call) drawing.idle();
  EXPECT_EQ(drawing.log, "rrsrrrs");
}

}  // namespace
}  // namespace kumo::platform
