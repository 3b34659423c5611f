/*
 * Draws a control tree into plain memory and compares pixels with a stored PNG, giving a gtest
 * result. The tree and screen variants only obtain pixels and hand them to MatchesGolden, which
 * either rewrites the fixture or compares against it. A fixture that cannot be read or has another
 * size is reported the same way as differing pixels.
 */
#include "support/golden.h"

#include <stdlib.h>
#include <sys/stat.h>

#include "gfx/gfxdc.h"
#include "screenshot/fbshot.h"
#include "support/memscreen.h"
#include "winman/controlrenderer.h"
#include "winman/control.h"

namespace {

std::string FixturePath(const std::string& sName) { return std::string(QUORLO_FIXTURES) + "/" + sName + ".png"; }

std::string ActualPath(const std::string& sName) {
  const char* pszTmp = getenv("TMPDIR");
  std::string sDir = std::string(pszTmp && *pszTmp ? pszTmp : "/tmp") + "/quorlo-golden";
  // For a name such as pages/menu the loop makes quorlo-golden, then quorlo-golden/pages; the last
  // part is the file and gets no folder. mkdir failing on a folder that exists does no harm.
  std::string sPath = sDir + "/" + sName + ".png";
  // Names may hold folders: make each one.
  for (size_t i = sDir.size(); i != std::string::npos; i = sPath.find('/', i + 1))
    mkdir(sPath.substr(0, i).c_str(), 0777);
  return sPath;
}

}  // namespace

std::vector<uint32_t> RenderTree(control* pRoot, uint32_t uWidth, uint32_t uHeight) {
  std::vector<uint32_t> v(static_cast<size_t>(uWidth) * uHeight, 0);
  gfxdc dc(v.data(), uWidth, uHeight, static_cast<int32_t>(uWidth));
  controlset set;
  set.SetRoot(pRoot);
  set.Render(&dc, nullptr);
  // Takes the caller's tree out before the local set is destroyed.
  set.SetRoot(nullptr);
  return v;
}

::testing::AssertionResult MatchesGolden(const std::string& sName, const std::vector<uint32_t>& vPixels,
                                         uint32_t uWidth, uint32_t uHeight) {
  fbshot::image actual;
  actual.uWidth = uWidth;
  actual.uHeight = uHeight;
  actual.pixels = vPixels;
  std::string sErr;
  // The variable only has to exist; even an empty value rewrites the fixture.
  if (getenv("QUORLO_UPDATE_GOLDEN")) {
    if (!fbshot::WritePng(FixturePath(sName), actual, true, sErr)) return ::testing::AssertionFailure() << sErr;
    return ::testing::AssertionSuccess();
  }
  fbshot::image golden;
  std::string sWhy;
  if (!fbshot::ReadPng(FixturePath(sName), true, golden, sErr)) {
    sWhy = sErr;
  } else if (golden.uWidth != uWidth || golden.uHeight != uHeight) {
    sWhy = "golden is " + std::to_string(golden.uWidth) + "x" + std::to_string(golden.uHeight);
  } else {
    uint32_t uDiff = 0;
    size_t iFirst = 0;
    // Width and height match by now, so one index serves both pictures; vPixels must hold uWidth *
    // uHeight values.
    for (size_t i = 0; i < vPixels.size(); ++i)
      if (golden.pixels[i] != vPixels[i] && uDiff++ == 0) iFirst = i;
    if (!uDiff) return ::testing::AssertionSuccess();
    // Turns the row-major index back into a position: at width 1024, index 2053 is (5, 2).
    sWhy = std::to_string(uDiff) + " pixels differ, first at (" + std::to_string(iFirst % uWidth) + ", " +
           std::to_string(iFirst / uWidth) + ")";
  }
  const std::string sActual = ActualPath(sName);
  fbshot::WritePng(sActual, actual, true, sErr);
  return ::testing::AssertionFailure() << sName << ": " << sWhy << "; actual picture in " << sActual;
}

::testing::AssertionResult TreeMatchesGolden(const std::string& sName, control* pRoot, uint32_t uWidth,
                                             uint32_t uHeight) {
  return MatchesGolden(sName, RenderTree(pRoot, uWidth, uHeight), uWidth, uHeight);
}

::testing::AssertionResult ScreenMatchesGolden(const std::string& sName, const memscreen& screen) {
  return MatchesGolden(sName, screen.GetBufferPixels(screen.GetShown()), screen.GetWidth(), screen.GetHeight());
}
