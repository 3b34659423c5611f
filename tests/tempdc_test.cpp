#include "tempdc.h"

#include <gtest/gtest.h>

#include "linux/galsim.h"

namespace {

// The scratch canvases are GPU buffers: the GPU library objects are made
// as start-up makes them.
class TempdcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(gcoOS_Construct(nullptr, &vOs), 0);
    ASSERT_EQ(gcoHAL_Construct(nullptr, vOs, &vHal), 0);
  }
};

TEST_F(TempdcTest, HandsOutTheFreeCanvas) {
  {
    tempdc a;
    EXPECT_EQ(a.GetIndex(), 0u);
    EXPECT_EQ(a.GetDC().GetWidth(), 1024u);
    EXPECT_EQ(a.GetDC().GetHeight(), 768u);
    {
      tempdc b;
      EXPECT_EQ(b.GetIndex(), 1u);
      EXPECT_NE(&a.GetDC(), &b.GetDC());
    }
    tempdc c;
    EXPECT_EQ(c.GetIndex(), 1u);
  }
  tempdc d;
  EXPECT_EQ(d.GetIndex(), 0u);
}

// Pixels and colours stay as the last holder left them; origin and clip do
// not.
TEST_F(TempdcTest, KeepsPixelsAndColoursResetsOriginAndClip) {
  {
    tempdc a;
    gfxdc& dc = a.GetDC();
    dc.SetFgColorOp(0x80402010u, GFXMOV);
    dc.SetPixel(5, 6, 0x11223344u);
    dc.SetOrigin(30, 40);
    rect r = {10, 10, 20, 20};
    dc.SetClipRect(r);
  }
  tempdc b;
  gfxdc& dc = b.GetDC();
  EXPECT_EQ(dc.GetFgColor(), 0x80402010u);
  EXPECT_EQ(dc.GetFgMode(), GFXBLEND_COPY);
  EXPECT_EQ(dc.GetPixel(5, 6), 0x11223344u);
  EXPECT_EQ(dc.GetOrgX(), 0);
  EXPECT_EQ(dc.GetOrgY(), 0);
  ASSERT_EQ(dc.GetClip().GetCount(), 1u);
  const rect c = dc.GetClip().GetRect(0);
  EXPECT_EQ(c.x, 0);
  EXPECT_EQ(c.w, 1024u);
  EXPECT_EQ(c.h, 768u);
}

TEST_F(TempdcTest, AThirdHandleIsFatal) {
  tempdc a, b;
  EXPECT_EXIT({ tempdc c; }, ::testing::ExitedWithCode(255), "");
}

}  // namespace
