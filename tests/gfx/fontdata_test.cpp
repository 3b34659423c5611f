// The committed font sources are the generator's output: running it again
// over the same font files must give the same bytes. Skipped where the
// generator or the fonts are not installed (the cross build has neither).
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "support/process.h"

namespace {

const char* const LATIN = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const HANGUL = "/usr/share/fonts/truetype/nanum/NanumGothic.ttf";

std::string ReadFile(const std::string& sPath) {
  std::ifstream in(sPath, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(FontData, RegeneratingGivesTheCommittedSources) {
  const std::string sGen = BinPath("fontgen");
  if (access(sGen.c_str(), X_OK) != 0 || access(LATIN, R_OK) != 0 || access(HANGUL, R_OK) != 0) {
    GTEST_SKIP() << "fontgen, DejaVu Sans or NanumGothic not installed";
  }
  const char* pszTmp = getenv("TMPDIR");
  std::string sDir = std::string(pszTmp && *pszTmp ? pszTmp : "/tmp") + "/fontgen.XXXXXX";
  ASSERT_NE(mkdtemp(&sDir[0]), nullptr);

  childprocess gen({sGen, sDir, LATIN, HANGUL});
  ASSERT_TRUE(gen.Started());
  gen.Pump(100);
  ASSERT_EQ(gen.Wait(60000), 0) << gen.Err();
  for (const char* pszFile :
       {"font_tiny.cpp", "font_small.cpp", "font_medium.cpp", "font_large.cpp", "font_huge.cpp"}) {
    const std::string sNew = sDir + "/" + pszFile;
    const std::string sCommitted = std::string(QUORLO_SOURCE_DIR) + "/src/gfx/" + pszFile;
    const std::string sGenerated = ReadFile(sNew);
    EXPECT_FALSE(sGenerated.empty()) << pszFile;
    EXPECT_TRUE(sGenerated == ReadFile(sCommitted)) << pszFile << " differs from a fresh run of fontgen";
    unlink(sNew.c_str());
  }
  rmdir(sDir.c_str());
}

}  // namespace
