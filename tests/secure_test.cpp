#include "secure.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "base/phrasetable.h"
#include "datalog.h"
#include "support/dlogrec.h"
#include "support/fakeclock.h"
#include "support/tmproot.h"

namespace {

const char SAMPLE_FACTORY[] = QUORLO_SOURCE_DIR "/sim/machine/etc/quorlo/factory.xml";
const char FACTORY[] = "/etc/quorlo/factory.xml";
const char DATA[] = "/var/quorlo";
const char SECURITY[] = "/var/quorlo/security.xml";
const char MARKER[] = "/var/quorlo/locked";

std::string ReadAll(const std::string& sPath) {
  std::ifstream in(sPath, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::string Fixture(const char* pszName) { return ReadAll(std::string(QUORLO_FIXTURES) + "/security/" + pszName); }

std::string LastUserName() {
  widestr s;
  secure::GetLastUserName(s);
  return s.ToUtf8().c_str();
}

std::string Challenge() {
  widestr s;
  secure::MakeChallenge(s);
  return s.ToUtf8().c_str();
}

// A machine with the shipped factory document, no security document and a
// clock that moves only when told.
class securetest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_root.IsValid());
    ASSERT_TRUE(m_root.MakeDir(DATA));
    ASSERT_TRUE(m_root.WriteFile(FACTORY, ReadAll(SAMPLE_FACTORY)));
    vPhraseTable.BindStatic(PHRASE_LANGUAGES);
    dlogrec::Clear();
  }
  void TearDown() override { vPhraseTable.Clear(); }

  // Start-up with this factory document ("" for none) and security document.
  void Start(const std::string& sFactory, const char* pszSecurity = nullptr) {
    unlink(m_root.Path(FACTORY).c_str());
    if (!sFactory.empty()) {
      ASSERT_TRUE(m_root.WriteFile(FACTORY, sFactory));
    }
    if (pszSecurity) {
      ASSERT_TRUE(m_root.WriteFile(SECURITY, Fixture(pszSecurity)));
    }
    secure::LoadSecurity();
  }
  bool Exists(const char* pszRel) const { return access(m_root.Path(pszRel).c_str(), F_OK) == 0; }

  tmproot m_root;
  fakeclock m_clock;
};

// Root writes anywhere, so a test that needs an unwritable data directory
// drops to an ordinary user for the scope; skipped where that is not
// possible.
class readonlydata {
 public:
  explicit readonlydata(const tmproot& root) : m_sData(root.Path(DATA)) {
    chmod(root.Root().c_str(), 0755);
    chmod(root.Path("/var").c_str(), 0755);
    chmod(m_sData.c_str(), 0555);
    if (geteuid() == 0) m_bDropped = seteuid(65534) == 0;
    std::string sProbe = m_sData + "/probe";
    m_bReadOnly = access(m_sData.c_str(), X_OK) == 0 && mkdir(sProbe.c_str(), 0700) != 0;
    if (!m_bReadOnly) rmdir(sProbe.c_str());
  }
  ~readonlydata() {
    if (m_bDropped) {
      EXPECT_EQ(seteuid(0), 0);
    }
    chmod(m_sData.c_str(), 0755);
  }
  bool IsReadOnly() const { return m_bReadOnly; }

 private:
  std::string m_sData;
  bool m_bDropped = false;
  bool m_bReadOnly = false;
};

// The shipped factory document's passcodes, and only they, log in, each
// as its user and only in the entry modes that user allows.
TEST_F(securetest, FactoryPasscodesLogIn) {
  struct row {
    const wchar_t* pszEntry;
    uint32_t uMode;
    uint32_t uUser;  // 0: refused
    const char* pszName;
  };
  const row ROWS[] = {
      {L"528.", 0, 2, "level1"}, {L"528.", 1, 2, "level1"}, {L"8041", 0, 4, "level3"}, {L"8041", 1, 4, "level3"},
      {L"9084", 0, 7, "level6"}, {L"9084", 1, 0, ""},       {L"5826", 0, 8, ""},       {L"5826", 1, 0, ""},
      {L"8.52", 0, 0, ""},  // the "lock" user never logs in
      {L"1234", 0, 0, ""},       {L"", 0, 0, ""},           {L"8041 ", 0, 0, ""},      {nullptr, 0, 0, ""},
  };
  for (const row& r : ROWS) {
    SCOPED_TRACE(static_cast<int>(&r - ROWS));
    Start(ReadAll(SAMPLE_FACTORY));
    EXPECT_EQ(secure::Login(r.pszEntry, r.uMode), r.uUser != 0);
    EXPECT_EQ(secure::GetAccessState(), r.uUser ? r.uUser : 1u);
    EXPECT_EQ(secure::GetEntryMode(), r.uUser ? r.uMode : 1u);
    EXPECT_EQ(LastUserName(), r.pszName);
  }
}

// The passcodes are those of the factory document on the machine: another
// document's codes replace them, and without one there are none at all.
TEST_F(securetest, PasscodesComeFromTheFactoryDocument) {
  const wchar_t* const SAMPLE[] = {L"8.52", L"528.", L"8041", L"9084", L"5826"};
  const wchar_t* const OTHER[] = {L"1.11", L"2222", L"3333", L"4444", L"7777"};
  const uint32_t USERS[] = {1, 2, 4, 7, 8};

  Start(Fixture("factory-other-codes.xml"));
  for (unsigned i = 0; i < 5; ++i) {
    EXPECT_TRUE(secure::GetUser(USERS[i])->CheckPasscode(OTHER[i])) << i;
    for (uint32_t u = 0; u < SECURE_USER_CNT; ++u) EXPECT_FALSE(secure::GetUser(u)->CheckPasscode(SAMPLE[i])) << i;
  }
  EXPECT_TRUE(secure::IsOverrideCode(L"7777"));
  EXPECT_FALSE(secure::IsOverrideCode(L"5826"));
  EXPECT_FALSE(secure::LockUnit(L"8.52"));
  EXPECT_TRUE(secure::LockUnit(L"1.11"));

  Start("");
  for (uint32_t u = 0; u < SECURE_USER_CNT; ++u) EXPECT_FALSE(secure::GetUser(u)->HasPasscode()) << u;
  for (const wchar_t* psz : SAMPLE) {
    EXPECT_FALSE(secure::Login(psz, 0));
    EXPECT_FALSE(secure::UnlockUnit(psz));
    EXPECT_FALSE(secure::IsOverrideCode(psz));
  }
  EXPECT_FALSE(secure::IsOverrideCode(L""));
  m_clock.Set(10042);
  EXPECT_EQ(Challenge(), "0042");
  EXPECT_FALSE(secure::CheckChallengeResponse(L"4332"));
}

// Unusable factory entries give no default rather than a guessed one; bad
// scramble constants leave the override code without recovery.
TEST_F(securetest, BadFactoryEntries) {
  Start(Fixture("factory-bad-entries.xml"));
  for (uint32_t u = 0; u < SECURE_USER_CNT; ++u) EXPECT_EQ(secure::GetUser(u)->HasPasscode(), u >= 7) << u;
  EXPECT_FALSE(secure::Login(L"", 0));
  EXPECT_TRUE(secure::IsOverrideCode(L"5826"));
  m_clock.Set(10042);
  EXPECT_EQ(Challenge(), "0042");
  EXPECT_FALSE(secure::CheckChallengeResponse(L"4332"));

  const char* const OVERRIDES[] = {"58.6", "582", "58267", "", " 5826"};
  for (const char* psz : OVERRIDES) {
    Start(std::string("<factory><security><override>") + psz + "</override></security></factory>");
    widestr sOverride = widestr::FromUtf8(psz);
    EXPECT_FALSE(secure::IsOverrideCode(sOverride)) << psz;
    EXPECT_FALSE(secure::GetUser(8)->HasPasscode()) << psz;
  }
}

TEST_F(securetest, OverrideCode) {
  Start(ReadAll(SAMPLE_FACTORY));
  struct row {
    const wchar_t* pszEntry;
    bool bOverride;
  };
  const row ROWS[] = {{L"5826", true}, {L"5826 ", false}, {L"582", false}, {L"", false}, {nullptr, false}};
  for (const row& r : ROWS) EXPECT_EQ(secure::IsOverrideCode(r.pszEntry), r.bOverride);
  // The override code is the hidden user's passcode: it logs in and unlocks,
  // and the hidden user has no name for the keypad's events.
  ASSERT_TRUE(secure::LockUnit(L"8.52"));
  EXPECT_TRUE(secure::UnlockUnit(L"5826"));
  EXPECT_EQ(LastUserName(), "");
  EXPECT_TRUE(secure::Login(L"5826", 0));
  EXPECT_EQ(secure::GetAccessState(), 8u);
  EXPECT_EQ(LastUserName(), "");
}

// Login tries the highest user first, unlock the lowest.
TEST_F(securetest, LoginOrder) {
  Start(ReadAll(SAMPLE_FACTORY), "security-shared-passcode.xml");
  EXPECT_TRUE(secure::Login(L"1234", 0));
  EXPECT_EQ(secure::GetAccessState(), 5u);  // level4; level5 may not log in
  EXPECT_TRUE(secure::Login(L"1234", 1));
  EXPECT_EQ(secure::GetAccessState(), 3u);  // level4 uses normal entry
  EXPECT_EQ(secure::GetEntryMode(), 1u);

  // Relogin keeps the entry mode and may change the user.
  EXPECT_FALSE(secure::Relogin(L"9084"));
  EXPECT_EQ(secure::GetAccessState(), 3u);
  EXPECT_TRUE(secure::Relogin(L"8041"));
  EXPECT_EQ(secure::GetAccessState(), 4u);
  EXPECT_EQ(secure::GetEntryMode(), 1u);

  secure::Logout();
  EXPECT_EQ(secure::GetAccessState(), 1u);
  EXPECT_EQ(LastUserName(), "");
  secure::Logout();
  EXPECT_EQ(secure::GetAccessState(), 1u);

  ASSERT_TRUE(secure::LockUnit(L"8.52"));
  EXPECT_TRUE(secure::UnlockUnit(L"1234"));
  EXPECT_EQ(LastUserName(), "level2");
}

TEST_F(securetest, LockSurvivesRestart) {
  Start(ReadAll(SAMPLE_FACTORY));
  EXPECT_EQ(secure::GetAccessState(), 1u);
  EXPECT_FALSE(secure::LockUnit(L"9084"));  // only the "lock" passcode locks
  EXPECT_FALSE(Exists(MARKER));

  EXPECT_TRUE(secure::LockUnit(L"8.52"));
  EXPECT_EQ(secure::GetAccessState(), 0u);
  EXPECT_EQ(LastUserName(), "lock");
  EXPECT_TRUE(Exists(MARKER));
  secure::Logout();
  EXPECT_EQ(secure::GetAccessState(), 0u);

  secure::LoadSecurity();
  EXPECT_EQ(secure::GetAccessState(), 0u);
  EXPECT_FALSE(secure::UnlockUnit(L"1234"));
  EXPECT_EQ(secure::GetAccessState(), 0u);
  EXPECT_TRUE(secure::UnlockUnit(L"8.52"));  // "lock" holds "login"
  EXPECT_EQ(secure::GetAccessState(), 1u);
  EXPECT_FALSE(Exists(MARKER));

  secure::LoadSecurity();
  EXPECT_EQ(secure::GetAccessState(), 1u);
  EXPECT_TRUE(secure::UnlockUnit(L"9084"));  // a missing marker is no error
  EXPECT_EQ(LastUserName(), "level6");

  // Without "login" the "lock" user neither locks nor unlocks.
  ASSERT_TRUE(secure::Login(L"9084", 0));
  ASSERT_TRUE(secure::GetUser(1)->SetPermission(SECURE_PERM_LOGIN, false));
  EXPECT_FALSE(secure::LockUnit(L"8.52"));
  EXPECT_EQ(secure::GetAccessState(), 7u);
}

// A lock or unlock that the marker would not carry across a restart is
// refused, and the access state stays.
TEST_F(securetest, MarkerFailuresAreRefused) {
  Start(ReadAll(SAMPLE_FACTORY));
  {
    readonlydata ro(m_root);
    if (!ro.IsReadOnly()) GTEST_SKIP() << "data directory cannot be made read-only here";
    EXPECT_FALSE(secure::LockUnit(L"8.52"));
    EXPECT_EQ(secure::GetAccessState(), 1u);
  }
  EXPECT_FALSE(Exists(MARKER));
  ASSERT_TRUE(secure::LockUnit(L"8.52"));
  {
    readonlydata ro(m_root);
    ASSERT_TRUE(ro.IsReadOnly());
    EXPECT_FALSE(secure::UnlockUnit(L"8.52"));
    EXPECT_EQ(secure::GetAccessState(), 0u);
  }
  EXPECT_TRUE(Exists(MARKER));
  // A marker in place of which a folder stands cannot be made either.
  ASSERT_TRUE(secure::UnlockUnit(L"8.52"));
  ASSERT_TRUE(m_root.MakeDir(MARKER));
  EXPECT_FALSE(secure::LockUnit(L"8.52"));
  EXPECT_EQ(secure::GetAccessState(), 1u);
}

// Changes survive a save and a restart, written in the document's order.
TEST_F(securetest, SaveAndReload) {
  Start(ReadAll(SAMPLE_FACTORY));
  ASSERT_TRUE(secure::Login(L"9084", 0));
  ASSERT_TRUE(secure::GetUser(2)->SetPasscode(L"1111"));
  ASSERT_TRUE(secure::GetUser(3)->SetPermission(SECURE_PERM_LOGIN, true));
  ASSERT_TRUE(secure::GetUser(3)->SetPermission(SECURE_PERM_TECH, true));
  ASSERT_TRUE(secure::GetUser(3)->SetSimpleEntry(false));
  ASSERT_TRUE(secure::GetUser(4)->SetPasscode(nullptr));
  ASSERT_TRUE(secure::GetUser(6)->SetPermission(SECURE_PERM_PAYMENT, true));
  ASSERT_TRUE(secure::GetUser(1)->SetPermission(SECURE_PERM_LOGIN, false));
  secureuserstate saved[SECURE_USER_CNT];
  std::copy(vSecureUserState, vSecureUserState + SECURE_USER_CNT, saved);

  EXPECT_TRUE(secure::SaveSecurity());
  EXPECT_EQ(m_root.ReadFile(SECURITY), Fixture("security-saved.xml"));

  // Unsaved changes go on reload.
  ASSERT_TRUE(secure::GetUser(2)->SetPermission(SECURE_PERM_SS, true));
  secure::ReloadSecurity();
  EXPECT_EQ(secure::GetAccessState(), 7u);
  EXPECT_FALSE(secure::GetUser(2)->HasPermission(SECURE_PERM_SS));

  secure::LoadSecurity();
  for (uint32_t u = 0; u < SECURE_USER_CNT; ++u) {
    EXPECT_EQ(vSecureUserState[u].m_uHash, saved[u].m_uHash) << u;
    EXPECT_EQ(vSecureUserState[u].m_uPerms, saved[u].m_uPerms) << u;
  }
  EXPECT_TRUE(secure::GetUser(2)->CheckPasscode(L"1111"));
  EXPECT_FALSE(secure::GetUser(4)->HasPasscode());  // not back to the factory default

  // A save that cannot be written says so and leaves the old document.
  {
    readonlydata ro(m_root);
    if (ro.IsReadOnly()) {
      EXPECT_FALSE(secure::SaveSecurity());
    }
  }
  EXPECT_EQ(m_root.ReadFile(SECURITY), Fixture("security-saved.xml"));
  ASSERT_EQ(rename(m_root.Path(DATA).c_str(), m_root.Path("/var/moved").c_str()), 0);
  EXPECT_FALSE(secure::SaveSecurity());
}

TEST_F(securetest, ReadingRules) {
  Start(ReadAll(SAMPLE_FACTORY), "security-reading-rules.xml");
  struct row {
    const wchar_t* pszPasscode;  // null: none
    uint32_t uWord;
  };
  const row ROWS[SECURE_USER_CNT] = {
      {nullptr, 0},           {L"1.11", 0x80000001u},  // only login is taken, simple entry stays
      {nullptr, 0x80000001u},                          // no password element: none, not the default
      {L"2222", 0x00000001u},  // white space, "0x" and trailing text; "Simple", "Allow" and "yes" do not count
      {nullptr, 0x80000001u},  // no hexadecimal digits
      {nullptr, 0x00000001u},  // too large for 32 bits
      {nullptr, 0},            // no node: defaults
      {L"4444", 0x000007FFu},  // every bit fixed, the hash not
      {L"5826", 0x000007FDu},
  };
  for (uint32_t u = 0; u < SECURE_USER_CNT; ++u) {
    EXPECT_EQ(vSecureUserState[u].m_uPerms, ROWS[u].uWord) << u;
    EXPECT_EQ(secure::GetUser(u)->HasPasscode(), ROWS[u].pszPasscode != nullptr) << u;
    if (ROWS[u].pszPasscode) {
      EXPECT_TRUE(secure::GetUser(u)->CheckPasscode(ROWS[u].pszPasscode)) << u;
    }
  }
  EXPECT_TRUE(secure::Login(L"4444", 0));
  EXPECT_FALSE(secure::Login(L"9084", 0));
}

// Import takes users below the importing one, with only the permissions it
// holds itself (entry mode and "pwd" always).
TEST_F(securetest, ImportByUser) {
  struct row {
    const wchar_t* pszLogin;  // null: unlocked, nobody logged in
    bool bLevel5;             // import as level5 holding only login, cfgpwd and cfgusr
    uint32_t uResult;
    uint32_t uImportedWord;  // of the unfixed users below the importer
  };
  const row ROWS[] = {
      {nullptr, false, 3, 0},           {L"8041", false, 3, 0},          {L"9084", false, 0, 0x80000413u},
      {L"5826", false, 0, 0x80000413u}, {nullptr, true, 0, 0x80000003u},
  };
  for (const row& r : ROWS) {
    SCOPED_TRACE(static_cast<int>(&r - ROWS));
    Start(ReadAll(SAMPLE_FACTORY));
    if (r.bLevel5) {
      ASSERT_TRUE(secure::Login(L"9084", 0));
      for (uint32_t p : {SECURE_PERM_LOGIN, SECURE_PERM_CFGPWD, SECURE_PERM_CFGUSR})
        ASSERT_TRUE(secure::GetUser(6)->SetPermission(p, true));
      ASSERT_TRUE(secure::GetUser(6)->SetPasscode(L"5555"));
      ASSERT_TRUE(secure::Login(L"5555", 0));
    } else if (r.pszLogin) {
      ASSERT_TRUE(secure::Login(r.pszLogin, 0));
    }
    secureuserstate before[SECURE_USER_CNT];
    std::copy(vSecureUserState, vSecureUserState + SECURE_USER_CNT, before);
    dlogrec::Clear();
    std::string sPath = std::string(QUORLO_FIXTURES) + "/security/security-import.xml";
    EXPECT_EQ(secure::ImportSecurity(sPath.c_str()), r.uResult);
    EXPECT_EQ(dlogrec::Count("LogEvent security import "), r.uResult == 0 ? 1u : 0u);
    uint32_t uImporter = secure::GetAccessState();
    for (uint32_t u = 0; u < SECURE_USER_CNT; ++u) {
      bool bImported = r.uResult == 0 && u < uImporter;
      const secureuserstate& now = vSecureUserState[u];
      if (!bImported || u == 0) {
        EXPECT_EQ(now.m_uHash, before[u].m_uHash) << u;
        EXPECT_EQ(now.m_uPerms, before[u].m_uPerms) << u;
        continue;
      }
      EXPECT_TRUE(secure::GetUser(u)->CheckPasscode(L"2222")) << u;
      // Fixed bits keep their defaults: all of level6, all but login of "lock".
      EXPECT_EQ(now.m_uPerms, u == 1 ? 0x80000001u : u == 7 ? 0x7FFu : r.uImportedWord) << u;
    }
  }

  Start(ReadAll(SAMPLE_FACTORY));
  ASSERT_TRUE(secure::Login(L"9084", 0));
  dlogrec::Clear();
  EXPECT_EQ(secure::ImportSecurity(m_root.Path("/usb/security.xml").c_str()), 4u);
  EXPECT_EQ(dlogrec::Count("LogEvent security import "), 1u);
}

// A document that lacks a user gives that user its defaults, but only with
// the permissions the importing user holds itself.
TEST_F(securetest, ImportOfADocumentWithoutAUserGrantsNothingNew) {
  Start(ReadAll(SAMPLE_FACTORY));
  ASSERT_TRUE(secure::Login(L"9084", 0));
  for (uint32_t p : {SECURE_PERM_LOGIN, SECURE_PERM_CFGPWD, SECURE_PERM_CFGUSR})
    ASSERT_TRUE(secure::GetUser(6)->SetPermission(p, true));
  ASSERT_TRUE(secure::GetUser(6)->SetPasscode(L"5555"));
  ASSERT_TRUE(secure::GetUser(4)->Clear());
  ASSERT_TRUE(secure::Login(L"5555", 0));  // level5: login, cfgpwd, cfgusr
  ASSERT_TRUE(m_root.WriteFile("/usb/other.xml", "<whatever/>"));
  ASSERT_EQ(secure::ImportSecurity(m_root.Path("/usb/other.xml").c_str()), 0u);
  // level3's default word is 0x800003E7; of it only what level5 holds stays.
  // (login, cfgpwd and cfgusr, plus the entry mode and "pwd" that always come).
  EXPECT_EQ(vSecureUserState[4].m_uPerms, 0x800003E7u & 0x8000000Fu);
  EXPECT_FALSE(secure::GetUser(4)->HasPermission(5));  // "light"
}

TEST_F(securetest, ChallengeKeptFor24Hours) {
  Start(ReadAll(SAMPLE_FACTORY));
  m_clock.Set(1234567);
  EXPECT_EQ(Challenge(), "4567");
  m_clock.Advance(86399999);
  EXPECT_EQ(Challenge(), "4567");
  m_clock.Advance(124);
  EXPECT_EQ(Challenge(), "4690");
  m_clock.Advance(5);
  EXPECT_EQ(Challenge(), "4690");
  // A restart always draws a new one; a small one keeps its leading zeros.
  m_clock.Set(10042);
  secure::LoadSecurity();
  EXPECT_EQ(Challenge(), "0042");
}

TEST_F(securetest, ChallengeResponse) {
  Start(ReadAll(SAMPLE_FACTORY));
  // Responses written down from the scramble with the shipped constants.
  struct row {
    uint32_t uClock;
    const wchar_t* pszTyped;
    bool bAccepted;
  };
  const row ROWS[] = {
      {10042, L"4332", true},
      {10042, L"4333", false},
      {10042, L" 4332", true},
      {10042, L"4332#", true},
      {10042, L"abc", false},
      {14567, L"2560", true},
      {11000, L"4424", true},
      {11230, L"9560", true},
      {19999, L"4584", true},
      {10007, L"2485", true},
      {10009, L"457", true},
      {10009, L"0457", true},
      {16102, L"abc", true},
      {16102, L"0", true},
      {10000, L"8505", true},
      {10000, L"18505", false},
      {10042, L"99999999999999999999", false},
      {10042, nullptr, false},
  };
  for (const row& r : ROWS) {
    secure::LoadSecurity();
    m_clock.Set(r.uClock);
    Challenge();
    EXPECT_EQ(secure::CheckChallengeResponse(r.pszTyped), r.bAccepted) << static_cast<int>(&r - ROWS);
  }
  // The stored challenge counts whatever its age.
  m_clock.Set(10042);
  secure::LoadSecurity();
  Challenge();
  m_clock.Advance(90000000);
  EXPECT_TRUE(secure::CheckChallengeResponse(L"4332"));
  // No challenge shown since start-up: nothing is a response.
  secure::LoadSecurity();
  EXPECT_FALSE(secure::CheckChallengeResponse(L"8505"));
}

// A missing or broken factory document is an error (nobody could log in on
// a machine without a security document), logged with its path; messages
// below the error level are masked out here.
TEST_F(securetest, MissingOrBrokenFactoryDocumentIsAnError) {
  struct row {
    const char* pszName;
    std::string sFactory;  // "" for none
    const char* pszLine;   // expected error line, null for none
  };
  const row rows[] = {
      {"missing", "", "Could not open factory file "},
      {"malformed", "<factory><security>", "Could not read factory file "},
      {"shipped", ReadAll(SAMPLE_FACTORY), nullptr},
  };
  for (const row& r : rows) {
    openlog("UI", LOG_PERROR, LOG_USER);
    int iMask = setlogmask(LOG_UPTO(LOG_ERR));
    testing::internal::CaptureStderr();
    Start(r.sFactory);
    std::string sErr = testing::internal::GetCapturedStderr();
    setlogmask(iMask);
    closelog();
    if (r.pszLine) {
      EXPECT_NE(sErr.find(std::string(r.pszLine) + m_root.Path(FACTORY) + "\n"), std::string::npos)
          << r.pszName << ": " << sErr;
    } else {
      EXPECT_EQ(sErr.find("factory file"), std::string::npos) << r.pszName << ": " << sErr;
    }
  }
}

// No passcode, hash or challenge response reaches a log line, a trace or
// the data logger.
TEST_F(securetest, NoSecretsInLogs) {
  openlog("UI", LOG_PERROR, LOG_USER);
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  // The data logger's queue holds a few documents; take them after each step.
  std::string sEvents;
  auto Drain = [&sEvents] {
    for (const std::string& sLine : dlogrec::Calls()) sEvents += sLine + "\n";
    dlogrec::Clear();
  };
  Start(Fixture("factory-bad-entries.xml"));
  Drain();
  Start(ReadAll(SAMPLE_FACTORY), "security-reading-rules.xml");
  Drain();
  secure::Login(L"4444", 0);
  Drain();
  secure::GetUser(2)->SetPasscode(L"1111");
  Drain();
  secure::GetUser(3)->SetPasscode(nullptr);
  Drain();
  secure::LockUnit(L"3333");
  Drain();
  secure::LockUnit(L"1.11");
  Drain();
  secure::UnlockUnit(L"1111");
  Drain();
  secure::Login(L"4444", 0);
  Drain();
  m_clock.Set(10042);
  Challenge();
  Drain();
  secure::CheckChallengeResponse(L"4332");
  Drain();
  secure::CheckChallengeResponse(L"4331");
  Drain();
  secure::SaveSecurity();
  Drain();
  secure::ImportSecurity(m_root.Path("/usb/security.xml").c_str());
  Drain();
  ASSERT_TRUE(m_root.MakeDir("/var/quorlo/locked"));
  secure::LockUnit(L"1.11");
  Drain();
  std::string sOut = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
  closelog();
  Drain();
  EXPECT_NE(sEvents.find("LogEvent security"), std::string::npos);  // the events were read
  sOut += sEvents;
  EXPECT_NE(sOut.find("Bad factory passcode of level1"), std::string::npos) << sOut;
  const char* const SECRETS[] = {"8.52", "528.", "8041", "9084",  "5826", "1111",     "4444",     "1.11",
                                 "3333", "4332", "4331", "52.81", "12a4", "A8B87BFA", "3A7565D5", "04E85614"};
  for (const char* psz : SECRETS) EXPECT_EQ(sOut.find(psz), std::string::npos) << psz << " in:\n" << sOut;
}

}  // namespace
