/*
 * Covers the life of a document: opening it by narrow or wide path, from memory or from a stream,
 * then saving it. The fixtures are compared byte for byte, so indentation, encoding and
 * declaration are all part of what is expected. Other tests feed it input that must be refused,
 * text that XML cannot hold, and external entities or DTDs that must stay unread. The last one
 * makes a save fail half way and expects the old file intact, with no .tmp file beside it.
 */
#include "base/xpathdoc.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "base/xpathitt.h"

namespace {

std::string Fixture(const char* pszName) { return std::string(QUORLO_FIXTURES) + "/xml/" + pszName; }

// Binary mode on reading and writing keeps the bytes as they are, which the exact comparisons rely
// on.
std::string ReadAll(const std::string& sPath) {
  std::ifstream f(sPath, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

void WriteAll(const std::string& sPath, const std::string& sText) {
  std::ofstream f(sPath, std::ios::binary);
  f << sText;
}

// Each test works in a folder of its own.
class XpathDoc : public testing::Test {
 protected:
  void SetUp() override {
    const char* pszTmp = getenv("TMPDIR");
    std::string sTemplate = std::string(pszTmp != nullptr && pszTmp[0] != 0 ? pszTmp : "/tmp") + "/xpathdoc-XXXXXX";
    // mkdtemp replaces the X characters in place and so needs a writable buffer. The member is set
    // only after success, and an empty one tells TearDown that there is no folder to remove.
    ASSERT_NE(mkdtemp(&sTemplate[0]), nullptr);
    m_sDir = sTemplate;
  }
  void TearDown() override {
    if (m_sDir.empty()) return;
    int iIgnored = system(("rm -rf '" + m_sDir + "'").c_str());
    (void)iIgnored;
  }
  std::string m_sDir;
};

TEST_F(XpathDoc, ParsedWithoutBlanksAndSavedFreshlyIndented) {
  std::unique_ptr<xpathdoc> pDoc(xpathdoc::Open(Fixture("settings-indented.xml").c_str()));
  ASSERT_TRUE(pDoc);
  widestr sText;
  // A count of zero reads as not found, so false here means that no blank text node survived
  // parsing.
  EXPECT_TRUE(pDoc->GetText(L"count(//text()[normalize-space(.)=''])", sText) == false);
  EXPECT_TRUE(pDoc->GetText(L"count(/settings/node())", sText));
  // With the blanks gone, just two child nodes remain under settings.
  EXPECT_TRUE(sText == L"2");
  EXPECT_TRUE(pDoc->GetText(L"settings/valves/valve[@id=1]/brand", sText));
  EXPECT_TRUE(sText == L"Caf\x00E9 <1>");

  std::string sOut = m_sDir + "/settings.xml";
  ASSERT_TRUE(pDoc->Save(sOut.c_str()));
  std::string sExpected = ReadAll(Fixture("settings-saved.xml"));
  EXPECT_EQ(ReadAll(sOut), sExpected);

  // Read back and saved again: byte for byte the same, and no temporary left.
  std::unique_ptr<xpathdoc> pAgain(xpathdoc::Open(sOut.c_str()));
  ASSERT_TRUE(pAgain);
  std::string sOut2 = m_sDir + "/again.xml";
  ASSERT_TRUE(pAgain->Save(sOut2.c_str()));
  EXPECT_EQ(ReadAll(sOut2), sExpected);
  EXPECT_NE(access((sOut + ".tmp").c_str(), F_OK), 0);
}

TEST_F(XpathDoc, TextXmlCannotHoldIsReplacedSoTheFileStaysReadable) {
  std::unique_ptr<xpathdoc> pDoc(xpathdoc::Create(L"s"));
  ASSERT_TRUE(pDoc);
  // A control character, a lone surrogate and U+FFFF: each would make the
  // saved file unreadable, and the save replaces the old file.
  const wchar_t kBad[] = {L'a', 0x01, L'b', 0xD800, L'c', 0xFFFF, L'\t', 0};
  ASSERT_TRUE(pDoc->SetText(L"s/v", kBad));
  ASSERT_TRUE(pDoc->SetText(L"s/v/@x", kBad));
  std::string sOut = m_sDir + "/bad.xml";
  ASSERT_TRUE(pDoc->Save(sOut.c_str()));
  std::unique_ptr<xpathdoc> pAgain(xpathdoc::Open(sOut.c_str()));
  ASSERT_TRUE(pAgain);
  widestr sText;
  ASSERT_TRUE(pAgain->GetText(L"s/v", sText));
  EXPECT_STREQ(sText.c_str(), L"a\uFFFDb\uFFFDc\uFFFD\t");
  ASSERT_TRUE(pAgain->GetText(L"s/v/@x", sText));
  // Index 1 is where the control character 0x01 stood.
  EXPECT_EQ(sText.c_str()[1], 0xFFFD);
}

TEST_F(XpathDoc, OpenVariantsAgree) {
  // The accent in the name makes the wide path go through a real conversion: it has to arrive at
  // the same UTF-8 bytes to find the file.
  std::string sPath = m_sDir + "/caf\xC3\xA9.xml";
  WriteAll(sPath, ReadAll(Fixture("settings-indented.xml")));
  widestr sWidePath = widestr::FromUtf8(sPath.c_str());
  std::string sXml = ReadAll(sPath);

  FILE* pFile = fopen(sPath.c_str(), "rb");
  ASSERT_TRUE(pFile);
  // The elements are initialised in order and all parsed before the loop. Reading leaves the
  // stream open, so it is closed here afterwards.
  std::unique_ptr<xpathdoc> aDocs[] = {
      std::unique_ptr<xpathdoc>(xpathdoc::Open(sPath.c_str())),
      std::unique_ptr<xpathdoc>(xpathdoc::Open(sWidePath.c_str())),
      std::unique_ptr<xpathdoc>(xpathdoc::FromMemory(sXml.data(), static_cast<unsigned>(sXml.size()))),
      std::unique_ptr<xpathdoc>(xpathdoc::Read(pFile)),
  };
  fclose(pFile);
  for (auto& pDoc : aDocs) {
    ASSERT_TRUE(pDoc);
    widestr sText;
    EXPECT_TRUE(pDoc->GetText(L"/settings/display/brightness", sText));
    EXPECT_TRUE(sText == L"80");
  }
}

TEST_F(XpathDoc, BrokenOrMissingGivesNull) {
  // The parser's messages on stderr are swallowed and not compared; only the null results count.
  testing::internal::CaptureStderr();
  EXPECT_EQ(xpathdoc::Open(Fixture("broken-unclosed.xml").c_str()), nullptr);
  EXPECT_EQ(xpathdoc::Open(widestr::FromUtf8(Fixture("broken-unclosed.xml").c_str()).c_str()), nullptr);
  EXPECT_EQ(xpathdoc::Open((m_sDir + "/missing.xml").c_str()), nullptr);
  EXPECT_EQ(xpathdoc::Open(widestr::FromUtf8((m_sDir + "/missing.xml").c_str()).c_str()), nullptr);
  // An unclosed element and an empty buffer are both refused, so there is no partly parsed
  // document to handle.
  EXPECT_EQ(xpathdoc::FromMemory("<a>", 3), nullptr);
  EXPECT_EQ(xpathdoc::FromMemory("", 0), nullptr);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(xpathdoc::Adopt(nullptr), nullptr);

  // An empty file read through the size-bounded reader.
  WriteAll(m_sDir + "/empty.xml", "");
  testing::internal::CaptureStderr();
  EXPECT_EQ(xpathdoc::Open(widestr::FromUtf8((m_sDir + "/empty.xml").c_str()).c_str()), nullptr);
  testing::internal::GetCapturedStderr();
}

TEST_F(XpathDoc, NoEntitySubstitutionNoExternalLoads) {
  // The external entity names a file beside the document; it must not be
  // read into the text, and the reference is saved back as written.
  std::unique_ptr<xpathdoc> pDoc(xpathdoc::Open(Fixture("entity-external.xml").c_str()));
  ASSERT_TRUE(pDoc);
  widestr sText;
  // The returned flag is left aside, since the only point is that the entity's content does not
  // show up in the text.
  pDoc->GetText(L"string(/)", sText);
  EXPECT_EQ(std::wstring(sText.c_str()).find(L"SECRET"), std::wstring::npos);
  std::string sOut = m_sDir + "/out.xml";
  ASSERT_TRUE(pDoc->Save(sOut.c_str()));
  EXPECT_NE(ReadAll(sOut).find("<a>&secret;</a>"), std::string::npos);
  EXPECT_EQ(ReadAll(sOut).find("SECRET"), std::string::npos);

  // A remote DTD is neither fetched nor needed.
  std::unique_ptr<xpathdoc> pRemote(xpathdoc::Open(Fixture("dtd-remote.xml").c_str()));
  ASSERT_TRUE(pRemote);
  EXPECT_TRUE(pRemote->GetText(L"r/a", sText));
  EXPECT_TRUE(sText == L"x");

  // A local external DTD is not read either: its default attribute is absent.
  std::unique_ptr<xpathdoc> pLocal(xpathdoc::Open(Fixture("dtd-local.xml").c_str()));
  ASSERT_TRUE(pLocal);
  EXPECT_FALSE(pLocal->GetText(L"r/a/@d", sText));
  EXPECT_TRUE(pLocal->GetText(L"r/a", sText));
  EXPECT_TRUE(sText == L"x");
}

TEST_F(XpathDoc, CreateAndSaveEncodings) {
  std::unique_ptr<xpathdoc> pDoc(xpathdoc::Create(L"settings"));
  std::string sOut = m_sDir + "/new.xml";
  // Saved once by wide path and, further down, by narrow path to the same file, so the second save
  // also replaces an existing one.
  ASSERT_TRUE(pDoc->Save(widestr::FromUtf8(sOut.c_str()).c_str()));
  EXPECT_EQ(ReadAll(sOut), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<settings/>\n");

  EXPECT_TRUE(pDoc->SetText(L"settings/brand", L"a<b & \x00E9"));
  ASSERT_TRUE(pDoc->Save(sOut.c_str()));
  EXPECT_EQ(ReadAll(sOut),
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<settings>\n  <brand>a&lt;b &amp; \xC3\xA9</brand>\n</settings>\n");

  // A document naming its own encoding is saved in it.
  std::unique_ptr<xpathdoc> pLatin(xpathdoc::Open(Fixture("latin1-declared.xml").c_str()));
  ASSERT_TRUE(pLatin);
  widestr sText;
  EXPECT_TRUE(pLatin->GetText(L"r", sText));
  EXPECT_TRUE(sText == L"caf\x00E9");
  ASSERT_TRUE(pLatin->Save(sOut.c_str()));
  // Equal bytes show that the accented letter was written back in the declared encoding and not as
  // utf-8.
  EXPECT_EQ(ReadAll(sOut), ReadAll(Fixture("latin1-declared.xml")));
}

TEST_F(XpathDoc, FailedSaveKeepsTheOldFile) {
  std::string sPath = m_sDir + "/settings.xml";
  std::string sOld = ReadAll(Fixture("settings-saved.xml"));
  WriteAll(sPath, sOld);
  // The mode is set on the old file so that the successful save further down can be checked for
  // carrying it over.
  chmod(sPath.c_str(), 0640);

  // A document far larger than the file size limit: the write fails half way.
  std::unique_ptr<xpathdoc> pDoc(xpathdoc::Create(L"settings"));
  std::unique_ptr<xpathcontext> pRoot(pDoc->GetOrCreateElement(L"settings"));
  // Each child takes 34 bytes when saved, with its indent and line break, so 4000 of them come to
  // about 136000 bytes against a limit of 16384.
  for (int i = 0; i < 4000; ++i) ASSERT_TRUE(pRoot->AddTextChild(L"valve", L"0123456789abcdef"));
  // By default, crossing the file size limit ends the process with this signal. Ignored, it lets
  // the write fail with an error that the save can report.
  signal(SIGXFSZ, SIG_IGN);
  // Soft and hard limit are both lowered and stay so for the rest of the process. Whatever is
  // written after this must fit into 16384 bytes.
  struct rlimit limit = {16384, 16384};
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(pDoc->Save(sPath.c_str()));
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(ReadAll(sPath), sOld);
  EXPECT_NE(access((sPath + ".tmp").c_str(), F_OK), 0);

  // A small document fits: it replaces the file and keeps its mode.
  std::unique_ptr<xpathdoc> pSmall(xpathdoc::Create(L"settings"));
  ASSERT_TRUE(pSmall->Save(sPath.c_str()));
  EXPECT_EQ(ReadAll(sPath), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<settings/>\n");
  struct stat st;
  ASSERT_EQ(stat(sPath.c_str(), &st), 0);
  // The mask leaves the permission bits and drops the file type that st_mode also holds.
  EXPECT_EQ(st.st_mode & 0777, 0640u);

  // A folder in the way is not replaced.
  std::string sDirPath = m_sDir + "/folder";
  ASSERT_EQ(mkdir(sDirPath.c_str(), 0700), 0);
  EXPECT_FALSE(pSmall->Save(sDirPath.c_str()));
  // The parent folder does not exist, and saving must fail instead of creating it.
  EXPECT_FALSE(pSmall->Save((m_sDir + "/missing/settings.xml").c_str()));
  struct stat stDir;
  EXPECT_EQ(stat(sDirPath.c_str(), &stDir), 0);
  EXPECT_TRUE(S_ISDIR(stDir.st_mode));
}

}  // namespace
