#include "mainloop.h"

#include <gtest/gtest.h>

namespace {

// The wait after a pass: the rest of the millisecond, nothing after a pass
// of a millisecond or more or when the clock went back.
TEST(MainLoop, IdleWaitIsTheRestOfTheMillisecond) {
  struct row {
    struct timeval tvStart, tvEnd;
    long lWaitUs;
  };
  const row ROWS[] = {
      {{5, 0}, {5, 0}, 1000},          {{5, 0}, {5, 400}, 600},        {{5, 0}, {5, 999}, 1},
      {{5, 0}, {5, 1000}, 0},          {{5, 0}, {5, 1200}, 0},         {{5, 999800}, {6, 100}, 700},
      {{5, 999000}, {6, 300}, 0},      {{5, 0}, {6, 0}, 0},            {{6, 0}, {5, 0}, 0},
      {{6, 500}, {6, 300}, 0},  // backwards within the second: borrows a whole second
  };
  for (const row& r : ROWS) {
    SCOPED_TRACE(static_cast<int>(&r - ROWS));
    EXPECT_EQ(mainloop::IdleWaitUs(r.tvStart, r.tvEnd), r.lWaitUs);
  }
}

}  // namespace
