// Generated arrow images: sizes, derived variants and the cache's life.
#include "cmnctl/genimg.h"

#include <gtest/gtest.h>

#include "cmnctl/scrndesc.h"
#include "gfx/gfxdc.h"
#include "support/galharness.h"
#include "support/uiscreen.h"

namespace {

TEST(GenImg, ADerivedVariantBuildsItsParentsOnce) {
  galharness gal;
  ASSERT_TRUE(gal.IsValid());
  const scrndesc* pStyle = TestScrnDesc();
  gfxdc* pDown2 = genimg::Lookup(genimg::ARROW, 3, pStyle);
  EXPECT_EQ(genimg::GetCount(), 3u);  // up built, down flipped from it, 3 sharing down
  gfxdc* pUp = genimg::Lookup(genimg::ARROW, 0, pStyle);
  gfxdc* pDown = genimg::Lookup(genimg::ARROW, 2, pStyle);
  EXPECT_EQ(genimg::GetCount(), 3u);
  // 50 x 50 cells: base 25, height 50 x 214 x 25 / 6400 + 1 = 42, halved.
  EXPECT_EQ(pUp->GetWidth(), 25u);
  EXPECT_EQ(pUp->GetHeight(), 21u);
  EXPECT_EQ(pDown2->GetPixels(), pDown->GetPixels());
  for (uint32_t y = 0; y < 21; ++y)
    for (uint32_t x = 0; x < 25; ++x)
      ASSERT_EQ(pDown->GetPixel(static_cast<int32_t>(x), static_cast<int32_t>(y)),
                pUp->GetPixel(static_cast<int32_t>(x), static_cast<int32_t>(20 - y)));
  // The apex is thin and the base wide; the apex row is at the top.
  EXPECT_EQ(pUp->GetPixel(12, 20) >> 24, 255u);
  EXPECT_EQ(pUp->GetPixel(1, 1) >> 24, 0u);
  EXPECT_EQ(pUp->GetPixel(2, 20) >> 24 > 0, true);
  // Turned arrows lie across: left and right, mirror images.
  gfxdc* pLeft = genimg::Lookup(genimg::ARROW, 4, pStyle);
  gfxdc* pRight = genimg::Lookup(genimg::ARROW, 5, pStyle);
  EXPECT_EQ(pLeft->GetWidth(), 21u);
  EXPECT_EQ(pLeft->GetHeight(), 25u);
  EXPECT_EQ(pRight->GetPixel(0, 12), pLeft->GetPixel(20, 12));
  EXPECT_EQ(genimg::GetCount(), 5u);
  genimg::PurgeStyle(pStyle);
  EXPECT_EQ(genimg::GetCount(), 0u);
}

TEST(GenImg, EachDescriptionHasItsOwnImages) {
  galharness gal;
  scrndesc other = *TestScrnDesc();
  other.m_uCellW = other.m_uCellH = 30;
  genimg::Lookup(genimg::ARROW, 0, TestScrnDesc());
  gfxdc* pSmall = genimg::Lookup(genimg::ARROW, 0, &other);
  EXPECT_EQ(pSmall->GetWidth(), 15u);  // largest odd number not above 15
  EXPECT_EQ(genimg::GetCount(), 2u);
  genimg::PurgeStyle(&other);
  EXPECT_EQ(genimg::GetCount(), 1u);
  genimg::Flush();
  EXPECT_EQ(genimg::GetCount(), 0u);
}

}  // namespace
