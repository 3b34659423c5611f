/*
 * Tests clock reads under a faked and a real source, the choice of that source, and the assertion
 * path that logs and exits. The source is a global function pointer, so a test that changes it has
 * to put it back.
 */
#include "base/os.h"

#include <gtest/gtest.h>
#include <syslog.h>

#include <string>

#include "base/dbg.h"
#include "support/fakeclock.h"

namespace {

TEST(Clock, ElapsedAcrossTheWrap) {
  fakeclock clock(5);
  EXPECT_EQ(os::GetTimeMs(), 5u);
  // Elapsed time is an unsigned 32-bit difference, so a start before the wrap still works: 5 -
  // 0xFFFFFFFB is 10 modulo 2^32.
  EXPECT_EQ(os::GetElapsedMs(0xFFFFFFFBu), 10u);
  clock.Set(0xFFFFFFFFu);
  EXPECT_EQ(os::GetTimeMs(), 0xFFFFFFFFu);
  clock.Advance(1);
  EXPECT_EQ(os::GetTimeMs(), 0u);
}

TEST(Clock, MonotonicSourceAdvances) {
  uint32_t uStart = os::GetTimeMs();
  struct timespec ts = {0, 20 * 1000 * 1000};
  nanosleep(&ts, nullptr);
  uint32_t uElapsed = os::GetElapsedMs(uStart);
  EXPECT_GE(uElapsed, 19u);
  EXPECT_LT(uElapsed, 2000u);
}

TEST(Clock, WithoutMonotonicClockFallsBackOnceWithOneMessage) {
  testing::internal::CaptureStderr();
  os::timeofdayfn pfn = os::ChooseTimeSource(0);
  std::string sErr = testing::internal::GetCapturedStderr();
  EXPECT_EQ(sErr, "Monotonic clock not supported\n");
  EXPECT_EQ(pfn, os::WallTimeOfDay);
  testing::internal::CaptureStderr();
  EXPECT_EQ(os::ChooseTimeSource(200809L), os::MonotonicTimeOfDay);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(Clock, FirstReadRebindsTheSource) {
  os::timeofdayfn pfnSaved = vpfnTimeOfDay;
  vpfnTimeOfDay = os::BindTimeSource;
  // One read through the binding function must replace the pointer with the source it chose.
  os::GetTimeMs();
  EXPECT_EQ(vpfnTimeOfDay, os::MonotonicTimeOfDay);
  vpfnTimeOfDay = pfnSaved;
}

TEST(AssertDeathTest, LogsFileLineAndExpressionAndExits255) {
  // EXPECT_EXIT runs the block in a child process, and LOG_PERROR copies the syslog line to
  // stderr, where the pattern is matched.
  EXPECT_EXIT(
      {
        openlog("UI", LOG_PERROR, LOG_USER);
        dbg::AssertFail("uIdx<vCfgModel.GetValveCount()", "src/cfgmodel.cpp", 42);
      },
      testing::ExitedWithCode(255), "src/cfgmodel.cpp:42 Assertion failure uIdx<vCfgModel.GetValveCount\\(\\)");
  EXPECT_EXIT(
      {
        openlog("UI", LOG_PERROR, LOG_USER);
        int iZero = 0;
        DBG_ASSERT(iZero==1);
      },
      testing::ExitedWithCode(255), "os_test.cpp:[0-9]+ Assertion failure iZero==1");
}

}  // namespace
