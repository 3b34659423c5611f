#include <gtest/gtest.h>

#include "base/os.h"
#include "support/fakeclock.h"

TEST(Clock, ElapsedAcrossWrap) {
  fakeclock clock(5);
  EXPECT_EQ(os::GetElapsedMs(0xFFFFFFFBu), 10u);
}
