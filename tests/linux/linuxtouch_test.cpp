/*
 * Feeds Linux input event records to linuxtouch through a device file under a temporary root and
 * checks the position and touch state that come out. The injector writes the records and Poll does
 * the work on the other side: it opens the device, reads what is pending and closes it again.
 * GetTouch then returns the state latched at the last synchronisation record, so each check
 * follows the order of feeding, polling and reading. The last test covers the module's own source,
 * which exists for screen 0 alone.
 */
#include "linux/linuxtouch.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "support/tmproot.h"
#include "touch/injector.h"

namespace {

class Touch : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_root.IsValid());
    m_sDevice = m_root.Path("/event0");
    ASSERT_TRUE(m_feed.Open(m_sDevice));
  }
  // Open only takes effect at the next Poll, hence the poll before the check. The table test calls
  // this repeatedly on one object, so a new Open must replace the earlier calibration without a
  // Close in between.
  void Calibrate(int32_t iRot, int32_t iXMin, int32_t iXMax, int32_t iYMin, int32_t iYMax) {
    m_touch.SetScreenSize(800, 480);
    m_touch.Open(widestr::FromUtf8(m_sDevice.c_str()).c_str(), iRot, iXMin, iXMax, iYMin, iYMax);
    m_touch.Poll();
    ASSERT_TRUE(m_touch.IsOpen());
  }
  // Position after the device reported raw (x, y) and a synchronisation.
  std::pair<int, int> Map(int32_t iX, int32_t iY) {
    m_feed.Move(iX, iY);
    m_touch.Poll();
    // No row expects -1, so a position that was not written is noticed. The touch state is ignored
    // because the position is reported whether or not the screen is touched.
    int x = -1, y = -1;
    m_touch.GetTouch(&x, &y);
    return {x, y};
  }

  tmproot m_root;
  std::string m_sDevice;
  touchsim::injector m_feed;
  linuxtouch m_touch;
};

TEST_F(Touch, CalibratedPositions) {
  struct row {
    int32_t iRot, iXMin, iXMax, iYMin, iYMax;
    int32_t iRawX, iRawY;
    int iX, iY;
  };
  // Scaling rounds down: raw 4094 of 4095 on 800 pixels is 799.8 and gives 799. Only the upright
  // rows reach 800; the mirrored and half-turned ones end at 799. The empty x range yields 0 on
  // both axes, although its y range is valid.
  const row rows[] = {
      {0, 0, 4095, 0, 4095, 0, 0, 0, 0},
      {0, 0, 4095, 0, 4095, 4094, 4094, 799, 479},
      {0, 0, 4095, 0, 4095, 4095, 4095, 800, 480},  // one past the last pixel
      {180, 0, 4095, 0, 4095, 0, 0, 799, 479},
      {180, 0, 4095, 0, 4095, 4095, 4095, 0, 0},
      {0, 4000, 100, 0, 4095, 4000, 0, 0, 0},  // mirrored x axis
      {0, 4000, 100, 0, 4095, 100, 0, 799, 0},
      {90, 0, 4095, 0, 4095, 2047, 0, 799, 240},  // turned about the centres
      {0, 5, 5, 0, 4095, 3000, 3000, 0, 0},  // empty x range: no calibration
  };
  for (const row& r : rows) {
    Calibrate(r.iRot, r.iXMin, r.iXMax, r.iYMin, r.iYMax);
    EXPECT_EQ(Map(r.iRawX, r.iRawY), std::make_pair(r.iX, r.iY))
        << "rot " << r.iRot << " x " << r.iXMin << ".." << r.iXMax << " raw " << r.iRawX << "," << r.iRawY;
  }
}

TEST_F(Touch, StateLatchesAtSynchronisation) {
  Calibrate(0, 0, 4095, 0, 4095);
  int x, y;
  m_feed.Press(2048, 2048);
  m_touch.Poll();
  EXPECT_TRUE(m_touch.GetTouch(&x, &y));
  EXPECT_EQ(x, 400);
  m_feed.Event(1, 330, 0);  // released, not yet synchronised
  // Type 3 is an absolute axis and code 0 is x. The new position must stay pending together with
  // the release, so the poll still reports a touch at 400.
  m_feed.Event(3, 0, 0);
  m_touch.Poll();
  EXPECT_TRUE(m_touch.GetTouch(&x, &y));
  EXPECT_EQ(x, 400);
  m_feed.Event(0, 0, 0);
  m_touch.Poll();
  EXPECT_FALSE(m_touch.GetTouch(&x, &y));
  EXPECT_EQ(x, 0);
  m_feed.Event(1, 272, 1);  // the left button counts as the touch key
  m_feed.Event(2, 0, 77);   // relative motion is ignored
  m_feed.Event(0, 0, 0);
  m_touch.Poll();
  EXPECT_TRUE(m_touch.GetTouch(&x, &y));
  // The poll ends on the released state, so GetTouch never shows the press of such a short tap;
  // only its position, 800, remains.
  m_feed.Tap(4095, 0);
  m_touch.Poll();  // both records of a tap pass in one poll
  EXPECT_FALSE(m_touch.GetTouch(&x, &y));
  EXPECT_EQ(x, 800);
}

TEST_F(Touch, RecordSplitAcrossReads) {
  Calibrate(0, 0, 4095, 0, 4095);
  std::vector<uint8_t> rec = touchsim::EncodeEvent(1, 2, 3, 0, 4095);
  ASSERT_EQ(rec.size(), 16u);
  // The 16 bytes are 8 of time, 2 of type, 2 of code and 4 of value. Cutting at 10 leaves the code
  // and value for the second read, so the first poll must keep the partial record; dropping it
  // would also misalign every record after it.
  std::string sHead(rec.begin(), rec.begin() + 10), sTail(rec.begin() + 10, rec.end());
  int iFd = open(m_sDevice.c_str(), O_WRONLY | O_NONBLOCK);
  ASSERT_GE(iFd, 0);
  ASSERT_EQ(write(iFd, sHead.data(), sHead.size()), 10);
  m_touch.Poll();
  ASSERT_EQ(write(iFd, sTail.data(), sTail.size()), 6);
  close(iFd);
  m_feed.Event(0, 0, 0);
  m_touch.Poll();
  int x = 0, y = 0;
  m_touch.GetTouch(&x, &y);
  EXPECT_EQ(x, 800);
}

TEST_F(Touch, CloseReleasesAndClosesOnNextPoll) {
  Calibrate(0, 0, 4095, 0, 4095);
  m_feed.Press(100, 100);
  m_touch.Poll();
  int x, y;
  ASSERT_TRUE(m_touch.GetTouch(&x, &y));
  m_touch.Close();
  // The touch ends at once, before any poll, so no press stays stuck while the device waits to be
  // closed.
  EXPECT_FALSE(m_touch.GetTouch(&x, &y));
  m_touch.Poll();
  EXPECT_FALSE(m_touch.IsOpen());
  // A further poll must not open the device again after a deliberate Close, unlike after a lost
  // device.
  m_touch.Poll();
  EXPECT_FALSE(m_touch.IsOpen());
}

// A device that goes away while touched releases the touch and is opened
// again on the next pass.
TEST_F(Touch, LostDeviceReleasesAndReopens) {
  Calibrate(0, 0, 4095, 0, 4095);
  m_feed.Press(100, 100);
  m_touch.Poll();
  m_feed.Close();
  testing::internal::CaptureStdout();
  // This one poll reports the error, releases the touch and closes the device; opening it again is
  // left to a later poll.
  m_touch.Poll();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error reading touchscreen\n");
  int x, y;
  EXPECT_FALSE(m_touch.GetTouch(&x, &y));
  EXPECT_FALSE(m_touch.IsOpen());
  ASSERT_TRUE(m_feed.Open(m_sDevice));
  m_touch.Poll();
  EXPECT_TRUE(m_touch.IsOpen());
  m_feed.Press(4095, 4095);
  m_touch.Poll();
  EXPECT_TRUE(m_touch.GetTouch(&x, &y));
  // The calibration survives the loss: 4095 maps to 800 again without a new call to Open.
  EXPECT_EQ(x, 800);
}

// The rows run in order on one device, so each starts from the state the previous one left. A
// release keeps the position at 400, and the two refused commands leave the tap's 800 unchanged.
TEST_F(Touch, InjectorCommands) {
  Calibrate(0, 0, 4095, 0, 4095);
  int x, y;
  const struct {
    const char* pszCmd;
    bool bOk, bPressed;
    int iX;
  } rows[] = {
      {"press 0 0", true, true, 0},   {"move 2048 0", true, true, 400}, {"release", true, false, 400},
      {"tap 4095 0", true, false, 800}, {"jump 1 2", false, false, 800}, {"press 1", false, false, 800},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(m_feed.Command(r.pszCmd), r.bOk) << r.pszCmd;
    m_touch.Poll();
    EXPECT_EQ(m_touch.GetTouch(&x, &y) != 0, r.bPressed) << r.pszCmd;
    EXPECT_EQ(x, r.iX) << r.pszCmd;
  }
  EXPECT_TRUE(m_feed.Command("close"));
  EXPECT_FALSE(m_feed.IsOpen());
}

TEST(TouchModule, SourceOfScreenZeroOnly) {
  // The source can be fetched before Init, and reading it while it is closed reports no touch.
  gesttouchsrc* pSrc = touch::GetSource(0);
  ASSERT_NE(pSrc, nullptr);
  EXPECT_TRUE(touch::Init());
  EXPECT_FALSE(pSrc->IsOpen());
  int x = -1, y = -1;
  EXPECT_FALSE(pSrc->GetTouch(&x, &y));
  EXPECT_DEATH(touch::GetSource(1), "");
  EXPECT_EXIT(touch::Open(1, L"/nonexistent", 0, 0, 1, 0, 1), testing::ExitedWithCode(255), "");
}

}  // namespace
