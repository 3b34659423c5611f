/*
 * Tests the users of the access control: how a passcode is hashed, what each user gets from the
 * factory document, who may change whom, and the setters that apply those rules to the logged-in
 * user. The fixture writes a machine into a temporary root and has LoadSecurity fill the global
 * vSecureUserState, which some tests then read or overwrite directly. Login and that table are
 * shared state, so the tests that change them load again before each row. The data logger's
 * recorded calls show which changes were reported.
 */
#include "secureuser.h"

#include <gtest/gtest.h>

#include <set>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/phrasetable.h"
#include "datalog.h"
#include "secure.h"
#include "support/dlogrec.h"
#include "support/tmproot.h"

namespace {

const char SAMPLE_FACTORY[] = QUORLO_SOURCE_DIR "/sim/machine/etc/quorlo/factory.xml";
// Stands for "leave the default word" in the CanModify table; no row there uses this value as a
// real permission word.
const uint32_t KEEP = 0xFFFFFFFFu;

// A file that cannot be opened gives an empty string, not an error, so a wrong path shows up only
// later, as users without their factory codes.
std::string ReadAll(const char* pszPath) {
  std::ifstream in(pszPath, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// A machine with the shipped factory document and no security document.
class secureusertest : public ::testing::Test {
 protected:
  // The factory document has to be in place before LoadSecurity reads it. The recorder is cleared
  // last, so that events from start-up are not taken for those of a test.
  void SetUp() override {
    ASSERT_TRUE(m_root.IsValid());
    ASSERT_TRUE(m_root.MakeDir("/var/quorlo"));
    ASSERT_TRUE(m_root.WriteFile("/etc/quorlo/factory.xml", ReadAll(SAMPLE_FACTORY)));
    vPhraseTable.BindStatic(PHRASE_LANGUAGES);
    secure::LoadSecurity();
    dlogrec::Clear();
  }
  // The phrase table is global and outlives the fixture, so it is emptied for the next test.
  void TearDown() override { vPhraseTable.Clear(); }

  static secureuser* User(uint32_t u) { return secure::GetUser(u); }

  tmproot m_root;
};

TEST(secureuserhash, EveryKeypadCodeHasItsOwnHash) {
  // A shared hash would let another code log in as its user (the override
  // code's twin would skip the recovery challenge).
  const wchar_t kKeys[] = L"0123456789.";
  std::set<uint32_t> seen;
  // Only the first four places are overwritten in the loops; the fifth stays 0 and ends the text.
  wchar_t acCode[5] = {0, 0, 0, 0, 0};
  for (int a = 0; a < 11; ++a)
    for (int b = 0; b < 11; ++b)
      for (int c = 0; c < 11; ++c)
        for (int d = 0; d < 11; ++d) {
          acCode[0] = kKeys[a];
          acCode[1] = kKeys[b];
          acCode[2] = kKeys[c];
          acCode[3] = kKeys[d];
          seen.insert(secure::HashPasscode(acCode));
        }
  // The set drops duplicates, so it reaches 14641 entries only if no two codes share a hash.
  EXPECT_EQ(seen.size(), 11u * 11u * 11u * 11u);
}

TEST(secureuserhash, KnownValues) {
  // Written down from the hash's definition with the machine's constants.
  struct row {
    const wchar_t* pszText;
    uint32_t uHash;
  };
  // Null hashes like the empty text. The \U escape takes exactly eight digits, so that row holds
  // 1, 2, the character 0x10000, 3 and 4, and must give the hash of "12".
  const row ROWS[] = {
      {L"", 0x07131FABu},
      {nullptr, 0x07131FABu},
      {L"8.52", 0xA74887FBu},
      {L"1234", 0x1300F4A7u},
      {L"12", 0xA4F44138u},
      // A character whose low 16 bits are 0 ends the text.
      {L"12\U0001000034", 0xA4F44138u},
      {L"2222", 0x8E1B9E82u},
  };
  for (const row& r : ROWS) EXPECT_EQ(secure::HashPasscode(r.pszText), r.uHash) << (r.pszText ? "text" : "null");
}

// The factory users: each accepts its own code from the factory document
// and none of the others.
TEST_F(secureusertest, FactoryUsers) {
  struct row {
    const wchar_t* pszName;
    const wchar_t* pszDisplay;
    const wchar_t* pszCode;
    uint32_t uWord;
  };
  // The index in the table is the user's index. Bit 31 of the word is simple entry and the low
  // bits are permissions, each at the position of its number: 0x80000041 is simple entry with
  // permissions 0 and 6.
  const row ROWS[SECURE_USER_CNT] = {
      {L"", L"", nullptr, 0},
      {L"lock", L"Lock", L"8.52", 0x80000001u},
      {L"level1", L"Level 1", L"528.", 0x80000041u},
      {L"level2", L"Level 2", nullptr, 0x80000000u},
      {L"level3", L"Level 3", L"8041", 0x800003E7u},
      {L"level4", L"Level 4", nullptr, 0},
      {L"level5", L"Level 5", nullptr, 0},
      {L"level6", L"Level 6", L"9084", 0x000007FFu},
      {L"", L"Level 7", L"5826", 0x000007FDu},
  };
  // The last two entries belong to nobody. The empty text is there because a user without a
  // passcode must not accept an empty entry.
  const wchar_t* const CODES[] = {L"8.52", L"528.", L"8041", L"9084", L"5826", L"", L"1234"};
  for (uint32_t u = 0; u < SECURE_USER_CNT; ++u) {
    SCOPED_TRACE(u);
    const row& r = ROWS[u];
    secureuser* p = User(u);
    widestr s;
    EXPECT_EQ(p->GetIndex(), u);
    p->GetName(s);
    EXPECT_TRUE(s == r.pszName);
    p->GetDisplayName(s);
    EXPECT_TRUE(s == r.pszDisplay);
    EXPECT_EQ(p->HasPasscode(), r.pszCode != nullptr);
    // The null test comes first, so no widestr is built from a null code; such a user is expected
    // to refuse the whole list.
    for (const wchar_t* pszCode : CODES)
      EXPECT_EQ(p->CheckPasscode(pszCode), r.pszCode && widestr(r.pszCode) == pszCode);
    EXPECT_FALSE(p->CheckPasscode(nullptr));
    EXPECT_EQ(p->IsSimpleEntry(), (r.uWord & SECURE_ENTRY_SIMPLE) != 0);
    for (uint32_t perm = 0; perm < SECURE_PERM_CNT; ++perm)
      EXPECT_EQ(p->HasPermission(perm), (r.uWord & (1u << perm)) != 0) << perm;
    // The entry mode is a setting that rules can be asked about, not a permission a user holds, so
    // even users with simple entry answer false.
    EXPECT_FALSE(p->HasPermission(SECURE_PERM_ENTRY));
    // Both bits of 0xC, "cfgpwd" and "cfgusr", are needed. The word of level3 ends in 0x3E7 and
    // has only the first, so it answers false.
    EXPECT_EQ(p->HasPermission(SECURE_PERM_CFGALL), (r.uWord & 0xC) == 0xC);
  }
  // An index past the last user falls back to user 0, which has no passcode and no permissions.
  EXPECT_EQ(User(12), User(0));
}

TEST_F(secureusertest, CanModifyRules) {
  // Modifier, its permission word (KEEP: the default), target, permission.
  struct row {
    uint32_t uModifier;
    uint32_t uWord;
    uint32_t uTarget;
    uint32_t uPerm;
    bool bExpected;
  };
  const uint32_t CFG_TECH = 0x1D;  // login, cfgpwd, cfgusr, tech
  const uint32_t USR_TECH = 0x19;  // login, cfgusr, tech: no cfgpwd
  // The target must have a lower index and the bit must not be fixed for it. Ordinary permissions
  // need "cfgusr" and must be held by the modifier, so 0x1D may give "tech" but not "light".
  // Login, "pwd" and the entry mode depend on "cfgpwd" instead: 0x19 holds login and still may not
  // change it, while the hidden user may give "pwd" without holding it.
  const row ROWS[] = {
      {7, KEEP, 2, SECURE_PERM_LOGIN, true},
      {7, KEEP, 2, SECURE_PERM_PAYMENT, true},
      {7, KEEP, 2, SECURE_PERM_ENTRY, true},
      {7, KEEP, 2, SECURE_PERM_CFGALL, true},
      {7, KEEP, 1, SECURE_PERM_LOGIN, true},
      {7, KEEP, 1, SECURE_PERM_TECH, false},
      {7, KEEP, 1, SECURE_PERM_ENTRY, false},
      {7, KEEP, 0, SECURE_PERM_LOGIN, false},
      {7, KEEP, 7, SECURE_PERM_TECH, false},
      {7, KEEP, 8, SECURE_PERM_TECH, false},
      {8, KEEP, 7, SECURE_PERM_TECH, false},
      {8, KEEP, 4, SECURE_PERM_PWD, true},
      {8, KEEP, 4, SECURE_PERM_TECH, true},
      {4, KEEP, 2, SECURE_PERM_SO, false},
      {7, KEEP, 2, 13, false},
      {6, CFG_TECH, 3, SECURE_PERM_TECH, true},
      {6, CFG_TECH, 3, SECURE_PERM_LIGHT, false},
      {6, CFG_TECH, 3, SECURE_PERM_LOGIN, true},
      {6, CFG_TECH, 3, SECURE_PERM_CFGALL, true},
      {6, USR_TECH, 3, SECURE_PERM_TECH, true},
      {6, USR_TECH, 3, SECURE_PERM_LOGIN, false},
      {6, USR_TECH, 3, SECURE_PERM_PWD, false},
      {6, USR_TECH, 3, SECURE_PERM_ENTRY, false},
      {6, USR_TECH, 3, SECURE_PERM_CFGALL, false},
  };
  for (const row& r : ROWS) {
    // Brings back the factory defaults, since the next line may have overwritten the word of a
    // modifier in an earlier row.
    secure::LoadSecurity();
    // Written straight into the table because the setters would ask for a logged-in user with the
    // right to do it. CanModify is asked of the modifier itself, so nobody has to log in here.
    if (r.uWord != KEEP) vSecureUserState[r.uModifier].m_uPerms = r.uWord;
    EXPECT_EQ(User(r.uModifier)->CanModify(User(r.uTarget), r.uPerm), r.bExpected)
        << r.uModifier << " over " << r.uTarget << " permission " << r.uPerm;
  }
  EXPECT_FALSE(User(7)->CanModify(nullptr, SECURE_PERM_LOGIN));
}

TEST_F(secureusertest, CanChangePasscodeOfRules) {
  struct row {
    uint32_t uChanger;
    uint32_t uTarget;
    bool bExpected;
  };
  // One's own passcode needs "pwd"; another's needs "cfgpwd", a lower index and a target that
  // holds "login". Fixed permissions do not protect a passcode: user 8 may change that of user 7,
  // although CanModify refuses it the "tech" permission there.
  const row ROWS[] = {
      {4, 4, true},   // own passcode with "pwd"
      {4, 2, true},   // "cfgpwd", lower, the target holds "login"
      {4, 3, false},  // level2 may not log in
      {4, 5, false},  // higher user
      {2, 2, false},  // level1 lacks "pwd"
      {8, 8, false},  // the hidden user lacks "pwd"
      {8, 7, true},  {7, 1, true}, {7, 0, false}, {7, 8, false},
  };
  for (const row& r : ROWS)
    EXPECT_EQ(User(r.uChanger)->CanChangePasscodeOf(User(r.uTarget)), r.bExpected) << r.uChanger << " of " << r.uTarget;
  EXPECT_FALSE(User(7)->CanChangePasscodeOf(nullptr));
}

// Every setter asks the rules for the logged-in user; a refusal changes and
// logs nothing, an allowed change is logged before it is made.
TEST_F(secureusertest, SettersFollowTheCurrentUser) {
  enum action { PERM_ALLOW, PERM_DENY, SIMPLE, NORMAL, CLEAR, PASSCODE, NO_PASSCODE };
  struct row {
    const wchar_t* pszLogin;
    action eAction;
    uint32_t uTarget;
    uint32_t uPerm;
    // An empty string means the change is allowed but leaves no event, as with the entry mode.
    const char* pszEvent;  // null: refused
  };
  // Two rows differ from CanModify, which says yes to level6 for SECURE_PERM_ENTRY and
  // SECURE_PERM_CFGALL over level1: SetPermission still refuses both. Level3 holds "cfgpwd"
  // without "cfgusr", so it may set or remove the passcode of level1 but not clear that user.
  const row ROWS[] = {
      {L"8041", PERM_ALLOW, 2, SECURE_PERM_LIGHT, nullptr},  // level3 lacks "cfgusr"
      {L"9084", PERM_ALLOW, 2, SECURE_PERM_PAYMENT, "LogEvent security chgperm of level1"},
      {L"9084", PERM_DENY, 2, SECURE_PERM_LOGIN, "LogEvent security chgperm of level1"},
      {L"9084", PERM_ALLOW, 1, SECURE_PERM_PAYMENT, nullptr},  // fixed
      {L"9084", PERM_ALLOW, 2, SECURE_PERM_ENTRY, nullptr},
      {L"9084", PERM_ALLOW, 2, SECURE_PERM_CFGALL, nullptr},
      {L"9084", NORMAL, 2, 0, ""},
      {L"9084", SIMPLE, 3, 0, ""},
      {L"9084", NORMAL, 1, 0, nullptr},
      {L"9084", CLEAR, 4, 0, "LogEvent security clearuser of level3"},
      {L"8041", CLEAR, 2, 0, nullptr},
      {L"8041", PASSCODE, 2, 0, "LogEvent security chgpwd of level1"},
      {L"8041", NO_PASSCODE, 2, 0, "LogEvent security resetpwd of level1"},
      {L"8041", PASSCODE, 4, 0, "LogEvent security chgpwd of level3"},
      {L"8041", PASSCODE, 3, 0, nullptr},
      {L"5826", PASSCODE, 8, 0, nullptr},
  };
  for (const row& r : ROWS) {
    SCOPED_TRACE(static_cast<int>(&r - ROWS));
    // Undoes the changes of the row before; otherwise a cleared level3, for example, could not log
    // in for the later rows.
    secure::LoadSecurity();
    ASSERT_TRUE(secure::Login(r.pszLogin, 0));
    // Cleared after the login, so that only calls made by the setter are compared.
    dlogrec::Clear();
    // This has to be a copy, because the setter changes the table entry in place.
    secureuserstate before = vSecureUserState[r.uTarget];
    secureuser* p = User(r.uTarget);
    bool bDone = false;
    switch (r.eAction) {
      case PERM_ALLOW:
        bDone = p->SetPermission(r.uPerm, true);
        break;
      case PERM_DENY:
        bDone = p->SetPermission(r.uPerm, false);
        break;
      case SIMPLE:
        bDone = p->SetSimpleEntry(true);
        break;
      case NORMAL:
        bDone = p->SetSimpleEntry(false);
        break;
      case CLEAR:
        bDone = p->Clear();
        break;
      case PASSCODE:
        bDone = p->SetPasscode(L"1111");
        break;
      case NO_PASSCODE:
        bDone = p->SetPasscode(nullptr);
        break;
    }
    const secureuserstate& after = vSecureUserState[r.uTarget];
    EXPECT_EQ(bDone, r.pszEvent != nullptr);
    if (!r.pszEvent) {
      EXPECT_EQ(after.m_uHash, before.m_uHash);
      EXPECT_EQ(after.m_uPerms, before.m_uPerms);
      EXPECT_TRUE(dlogrec::Calls().empty());
      continue;
    }
    std::vector<std::string> expected;
    if (*r.pszEvent) expected.push_back(r.pszEvent);
    // The whole list is compared, so a second event or one from another source fails as well.
    EXPECT_EQ(dlogrec::Calls(), expected);
    switch (r.eAction) {
      case PERM_ALLOW:
        EXPECT_TRUE(p->HasPermission(r.uPerm));
        break;
      case PERM_DENY:
        EXPECT_FALSE(p->HasPermission(r.uPerm));
        break;
      case SIMPLE:
        EXPECT_TRUE(p->IsSimpleEntry());
        break;
      case NORMAL:
        EXPECT_FALSE(p->IsSimpleEntry());
        break;
      case CLEAR:
        // No passcode, no permissions, normal entry.
        EXPECT_EQ(after.m_uHash, SECURE_NO_PASSCODE);
        EXPECT_EQ(after.m_uPerms, 0u);
        break;
      case PASSCODE:
        EXPECT_TRUE(p->CheckPasscode(L"1111"));
        // For level1 this is the old factory code, which must stop working once a new one is set.
        EXPECT_FALSE(p->CheckPasscode(L"528."));
        break;
      case NO_PASSCODE:
        // Removed, not back to the factory default.
        EXPECT_FALSE(p->HasPasscode());
        EXPECT_FALSE(p->CheckPasscode(L"528."));
        break;
    }
  }
}

TEST_F(secureusertest, IsPasscodeFree) {
  struct row {
    uint32_t uUser;
    const wchar_t* pszEntry;
    bool bFree;
  };
  // A code is taken if another user has it, whatever that user's rank: level6 may not choose the
  // code of level3. Null is never free, although it is the value that removes a passcode in
  // SetPasscode.
  const row ROWS[] = {
      {4, L"8041", true},                        // its own passcode does not count
      {4, L"9084", false}, {4, L"5826", false},  // the override code is taken by the hidden user
      {4, L"1234", true},  {4, nullptr, false}, {7, L"8041", false},
  };
  for (const row& r : ROWS) EXPECT_EQ(User(r.uUser)->IsPasscodeFree(r.pszEntry), r.bFree) << r.uUser;
}

}  // namespace
