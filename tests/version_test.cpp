/*
 * Pins the program's version numbers and tag, and the short and long texts that
 * util::VersionToText makes from them.
 */
#include "version.h"

#include <gtest/gtest.h>

#include <string>

#include "base/util.h"

TEST(Version, NumbersAndTexts) {
  EXPECT_EQ(version::GetMajor(), 1u);
  EXPECT_EQ(version::GetMinor(), 36u);
  EXPECT_EQ(version::GetBuild(), 1u);
  EXPECT_EQ(std::wstring(version::GetTag()), L"???");
  // Build 1 is padded to three digits, "001"; the last argument adds the leading "v".
  const widestr sShort = util::VersionToText(version::GetMajor(), version::GetMinor(), version::GetBuild(), false);
  const widestr sLong = util::VersionToText(version::GetMajor(), version::GetMinor(), version::GetBuild(), true);
  EXPECT_EQ(std::wstring(sShort.c_str()), L"1.36.001");
  EXPECT_EQ(std::wstring(sLong.c_str()), L"v1.36.001");
}
