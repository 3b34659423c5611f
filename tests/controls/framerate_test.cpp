// The frame-rate readout: smoothed frames per second and its print every
// 10 s.
#include "controls/framerate.h"

#include <gtest/gtest.h>

#include <string>

#include "support/ctlharness.h"
#include "support/fakeclock.h"

namespace {

TEST(FrameRate, SmoothsTheRateAndPrintsItEvery10Seconds) {
  fakeclock clock(5000);
  framerate fr(nullptr);
  EXPECT_EQ(fr.GetZ(), 0x7ffffffe);
  EXPECT_EQ(fr.GetRect().w, 50u);
  clock.Advance(10);
  fr.Tick();
  EXPECT_FLOAT_EQ(fr.GetRate(), 100.0f);  // the first value as it is
  clock.Advance(20);
  fr.Tick();
  EXPECT_FLOAT_EQ(fr.GetRate(), 95.0f);  // 0.1 x 50 + 0.9 x 100
  fr.Tick();                             // no time passed: counted as 1000
  EXPECT_FLOAT_EQ(fr.GetRate(), 185.5f);
  stdoutcapture out;
  for (int i = 0; i < 1000; ++i) {
    clock.Advance(10);
    fr.Tick();
  }
  const std::string s = out.Text();
  EXPECT_EQ(s.compare(0, 3, "FR="), 0) << s;
  EXPECT_NE(s.find("\r\n"), std::string::npos);
  EXPECT_EQ(s.find("FR=", 3), std::string::npos) << s;  // once in the 10 s
}

}  // namespace
