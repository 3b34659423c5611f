#include "secure.h"

#include <fcntl.h>
#include <syslog.h>
#include <unistd.h>
#include <wctype.h>

#include <string>

#include "base/filesys.h"
#include "base/os.h"
#include "base/util.h"
#include "base/xpath.h"
#include "base/xpathdoc.h"
#include "datalog.h"

namespace {

const wchar_t SECURITY_FILE[] = L"security.xml";
const wchar_t FACTORY_FILE[] = L"factory.xml";
const wchar_t LOCKED_FILE[] = L"locked";

const uint32_t LOCK_USER = 1;
const uint32_t FIRST_LOGIN_USER = 2;
const uint32_t HIDDEN_USER = 8;
const uint32_t NO_USER = 9;

// A challenge is kept for 24 hours, so the technician can call for the
// answer and come back with it.
const uint32_t CHALLENGE_KEEP_MS = 86399999;

// An import takes the entry mode and "pwd" from the file whatever the
// importing user holds.
const uint32_t IMPORT_ALWAYS = SECURE_ENTRY_SIMPLE | (1u << SECURE_PERM_PWD);

struct secureaccess {
  uint32_t m_uState = SECURE_ACCESS_UNLOCKED;
  uint32_t m_uEntryMode = 1;
  uint8_t m_bChallengeValid = 0;
  uint32_t m_uLastUser = NO_USER;
  uint32_t m_uChallengeStamp = 0;
  uint32_t m_uChallenge = 0;
};
secureaccess vSecureAccess;

// The constants that turn a challenge into its response; their number of
// weights and groups is fixed by the arithmetic of ChallengeResponse.
struct challengescramble {
  bool m_bValid = false;
  uint32_t m_uMask = 0;
  uint32_t m_uModulus = 0;
  uint32_t m_auWeights[5] = {};  // the number, then its thousands, hundreds, tens, units
  uint32_t m_auGroups[4] = {};   // source group of each result group, highest first
};

// What the factory document provides, read at every start-up.
struct securityfactory {
  uint32_t m_auDefaultHash[SECURE_USER_CNT];
  widestr m_sOverride;  // empty: no override code
  challengescramble m_scramble;
};
securityfactory vFactory;

secureuserpvt vSecureUsers[SECURE_USER_CNT] = {
    secureuserpvt(0), secureuserpvt(1), secureuserpvt(2), secureuserpvt(3), secureuserpvt(4),
    secureuserpvt(5), secureuserpvt(6), secureuserpvt(7), secureuserpvt(8),
};

const char* DataPath(const wchar_t* pszFile) { return filesys::GetPath(FSDIR_DATA, nullptr, pszFile, false); }

// A missing file is an ordinary case (a fresh machine, an empty stick) and
// is told apart before the parser would report it.
xpathdoc* OpenDocument(const char* pszPath) { return filesys::IsFile(pszPath) ? xpathdoc::Open(pszPath) : nullptr; }

// A child element selected by its name; the name goes in as a literal.
widestr Child(const widestr& sParent, const wchar_t* pszName) {
  return sParent + L"/*[name()=" + xpath::QuoteLiteral(pszName).c_str() + L"]";
}

// Four keypad characters: digits, and the decimal point where allowed.
bool IsKeypadCode(const widestr& s, bool bPointAllowed) {
  if (s.GetLength() != 4) return false;
  for (const wchar_t* p = s.c_str(); *p; ++p)
    if (!((*p >= L'0' && *p <= L'9') || (bPointAllowed && *p == L'.'))) return false;
  return true;
}

bool ReadNumber(const xpathdoc* pDoc, const widestr& sExpr, uint32_t& uValue) {
  widestr sText;
  return pDoc->GetText(sExpr, sText) && util::ParseULong(sText, uValue);
}

bool ReadScramble(const xpathdoc* pDoc, challengescramble& out) {
  static const wchar_t* const WEIGHTS[5] = {L"number", L"thousands", L"hundreds", L"tens", L"units"};
  const widestr sBase(L"/factory/security/scramble");
  if (!ReadNumber(pDoc, sBase + L"/mask", out.m_uMask) || !ReadNumber(pDoc, sBase + L"/modulus", out.m_uModulus) ||
      out.m_uModulus == 0)
    return false;
  for (unsigned i = 0; i < 5; ++i)
    if (!ReadNumber(pDoc, Child(sBase + L"/weights", WEIGHTS[i]), out.m_auWeights[i])) return false;
  // The groups are a permutation of the four 4-bit groups, e.g. "2031".
  widestr sGroups;
  if (!pDoc->GetText(sBase + L"/groups", sGroups) || sGroups.GetLength() != 4) return false;
  unsigned uSeen = 0;
  for (unsigned i = 0; i < 4; ++i) {
    wchar_t c = sGroups.c_str()[i];
    if (c < L'0' || c > L'3' || (uSeen & (1u << (c - L'0')))) return false;
    uSeen |= 1u << (c - L'0');
    out.m_auGroups[i] = static_cast<uint32_t>(c - L'0');
  }
  return true;
}

// Default passcodes, override code and scramble from the factory document;
// nothing here falls back to a value of the program. No value is logged.
void LoadFactory() {
  for (uint32_t u = 0; u < SECURE_USER_CNT; ++u) vFactory.m_auDefaultHash[u] = SECURE_NO_PASSCODE;
  vFactory.m_sOverride = widestr();
  vFactory.m_scramble = challengescramble();

  // Without this document nobody can log in on a machine that has no
  // security document yet, so its absence is an error, not a notice.
  const char* pszPath = filesys::GetPath(FSDIR_CONFIG, nullptr, FACTORY_FILE, false);
  const std::string sPath(pszPath ? pszPath : "");
  if (!filesys::IsFile(sPath.c_str())) {
    syslog(LOG_ERR, "Could not open factory file %s\n", sPath.c_str());
    return;
  }
  xpathdoc* pDoc = xpathdoc::Open(sPath.c_str());
  if (!pDoc) {
    syslog(LOG_ERR, "Could not read factory file %s\n", sPath.c_str());
    return;
  }
  widestr sText;
  for (uint32_t u = 0; u < SECURE_USER_CNT; ++u) {
    const wchar_t* pszName = SECURE_USER_TABLE[u].m_pszName;
    if (!pszName || !pDoc->GetText(Child(L"/factory/security/passcodes", pszName), sText)) continue;
    if (IsKeypadCode(sText, true))
      vFactory.m_auDefaultHash[u] = secure::HashPasscode(sText);
    else
      syslog(LOG_ERR, "Bad factory passcode of %ls\n", pszName);
  }
  // The override code is the hidden user's passcode as well.
  if (pDoc->GetText(L"/factory/security/override", sText)) {
    if (IsKeypadCode(sText, false)) {
      vFactory.m_sOverride = sText;
      vFactory.m_auDefaultHash[HIDDEN_USER] = secure::HashPasscode(sText);
    } else {
      syslog(LOG_ERR, "Bad factory override code\n");
    }
  }
  if (!ReadScramble(pDoc, vFactory.m_scramble)) {
    vFactory.m_scramble = challengescramble();
    syslog(LOG_NOTICE, "No factory recovery constants\n");
  } else {
    vFactory.m_scramble.m_bValid = true;
  }
  delete pDoc;
}

// Unsigned hexadecimal as a stored hash: leading white space, an optional
// "0x" and trailing characters allowed; no digits means no passcode.
uint32_t ParseHash(const wchar_t* psz) {
  while (iswspace(static_cast<wint_t>(*psz))) ++psz;
  auto Digit = [](wchar_t c) -> int {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
  };
  if (psz[0] == L'0' && (psz[1] == L'x' || psz[1] == L'X') && Digit(psz[2]) >= 0) psz += 2;
  if (Digit(*psz) < 0) return SECURE_NO_PASSCODE;
  uint64_t qwValue = 0;
  for (; Digit(*psz) >= 0; ++psz) {
    qwValue = qwValue * 16 + static_cast<uint64_t>(Digit(*psz));
    // Too long for 32 bits reads as the largest value, which is no passcode.
    if (qwValue > 0xFFFFFFFFull) return SECURE_NO_PASSCODE;
  }
  return static_cast<uint32_t>(qwValue);
}

// One user from a security document. Only the bits in uTakeMask come from
// the document; fixed bits always keep their default.
void ReadUser(const xpathdoc* pDoc, uint32_t uIndex, uint32_t uTakeMask) {
  const secureuserdef& def = SECURE_USER_TABLE[uIndex];
  secureuserstate& state = vSecureUserState[uIndex];
  widestr sText;
  widestr sBase = def.m_pszName ? Child(L"/security/users", def.m_pszName) : widestr();
  if (!def.m_pszName || !pDoc->GetText(sBase, sText)) {
    // The default word goes through the same mask as a document's word: an
    // import that lacks a user must not hand out permissions the importing
    // user does not hold.
    state.m_uHash = vFactory.m_auDefaultHash[uIndex];
    state.m_uPerms = (def.m_uDefaultPerms & uTakeMask & ~def.m_uFixedMask) | (def.m_uDefaultPerms & def.m_uFixedMask);
    return;
  }
  state.m_uHash = pDoc->GetText(Child(sBase, L"password"), sText) ? ParseHash(sText) : SECURE_NO_PASSCODE;
  uint32_t uWord = 0;
  if (pDoc->GetText(Child(sBase, L"entry"), sText) && sText == L"simple") uWord |= SECURE_ENTRY_SIMPLE;
  const widestr sPerms = Child(sBase, L"permissions");
  for (uint32_t p = 0; p < SECURE_PERM_CNT; ++p)
    if (pDoc->GetText(Child(sPerms, SECURE_PERM_KEYS[p]), sText) && sText == L"allow") uWord |= 1u << p;
  state.m_uPerms = (uWord & uTakeMask & ~def.m_uFixedMask) | (def.m_uDefaultPerms & def.m_uFixedMask);
}

// Steps shared by load and reload: the document over the users' state.
void ReadSecurityDocument() {
  xpathdoc* pDoc = OpenDocument(DataPath(SECURITY_FILE));
  if (!pDoc) {
    syslog(LOG_NOTICE, "Could not open security file\n");
    pDoc = xpathdoc::Create(L"security");
    if (!pDoc) {
      syslog(LOG_ERR, "Could not create security document\n");
      return;
    }
  }
  for (uint32_t u = 0; u < SECURE_USER_CNT; ++u) ReadUser(pDoc, u, 0xFFFFFFFFu);
  delete pDoc;
}

// Appends one user's elements in the document's order: password, entry,
// then the permissions by index.
bool WriteUser(xpathcontext* pUsers, uint32_t uIndex) {
  const secureuserdef& def = SECURE_USER_TABLE[uIndex];
  const secureuserstate& state = vSecureUserState[uIndex];
  xpathcontext* pUser = pUsers->AddChild(def.m_pszName, L"");
  if (!pUser) return false;
  bool bOk = true;
  if (state.m_uHash != SECURE_NO_PASSCODE) bOk = pUser->AddTextChild(L"password", util::HexToText(state.m_uHash));
  bOk = bOk && pUser->AddTextChild(L"entry", (state.m_uPerms & SECURE_ENTRY_SIMPLE) ? L"simple" : L"normal");
  xpathcontext* pPerms = bOk ? pUser->AddChild(L"permissions", L"") : nullptr;
  bOk = pPerms != nullptr;
  for (uint32_t p = 0; bOk && p < SECURE_PERM_CNT; ++p)
    bOk = pPerms->AddTextChild(SECURE_PERM_KEYS[p], (state.m_uPerms & (1u << p)) ? L"allow" : L"deny");
  delete pPerms;
  delete pUser;
  return bOk;
}

// The user has this passcode hash and may log in.
bool Matches(uint32_t uIndex, uint32_t uHash) {
  return vSecureUserState[uIndex].m_uHash == uHash &&
         (vSecureUserState[uIndex].m_uPerms & (1u << SECURE_PERM_LOGIN)) != 0;
}

bool LoginAs(const wchar_t* pszEntry, uint32_t uMode) {
  if (!pszEntry) return false;
  uint32_t uHash = secure::HashPasscode(pszEntry);
  for (uint32_t u = HIDDEN_USER; u >= FIRST_LOGIN_USER; --u) {
    // Mode 1 (simple) only for a user whose own entry mode is simple.
    uint32_t uUserMode = (vSecureUserState[u].m_uPerms & SECURE_ENTRY_SIMPLE) ? 1 : 0;
    if (Matches(u, uHash) && uMode <= uUserMode) {
      vSecureAccess.m_uState = u;
      vSecureAccess.m_uLastUser = u;
      return true;
    }
  }
  return false;
}

// The expected answer to a challenge: masked and reduced, combined with its
// decimal digits, divided by the challenge's last digit, the 4-bit groups
// of the low 16 bits rearranged, and brought below 10000. Arithmetic is
// 32-bit and wraps, the same on every machine.
uint32_t ChallengeResponse(const challengescramble& sc, uint32_t uChallenge) {
  uint32_t n = (uChallenge ^ sc.m_uMask) % sc.m_uModulus;
  uint32_t x = n * sc.m_auWeights[0] + (n / 1000 % 10) * sc.m_auWeights[1] + (n / 100 % 10) * sc.m_auWeights[2] +
               (n / 10 % 10) * sc.m_auWeights[3] + (n % 10) * sc.m_auWeights[4];
  uint32_t uLast = uChallenge % 10;
  if (uLast != 0) x /= uLast;
  uint32_t uLow = x & 0xFFFFu, r = 0;
  for (unsigned i = 0; i < 4; ++i) r |= ((uLow >> (4 * sc.m_auGroups[i])) & 0xFu) << (4 * (3 - i));
  return r % 10000;
}

}  // namespace

namespace secure {

void LoadSecurity() {
  LoadFactory();
  for (uint32_t u = 0; u < SECURE_USER_CNT; ++u) {
    vSecureUsers[u].SetIndex(u);
    vSecureUserState[u].m_uHash = vFactory.m_auDefaultHash[u];
    vSecureUserState[u].m_uPerms = SECURE_USER_TABLE[u].m_uDefaultPerms;
  }
  vSecureAccess = secureaccess();
  vSecureAccess.m_uState = filesys::IsFile(DataPath(LOCKED_FILE)) ? SECURE_ACCESS_LOCKED : SECURE_ACCESS_UNLOCKED;
  ReadSecurityDocument();
}

void ReloadSecurity() { ReadSecurityDocument(); }

uint32_t ImportSecurity(const char* pszPath) {
  const secureuser* pCurrent = GetCurrentUser();
  if (!pCurrent->HasPermission(SECURE_PERM_CFGUSR) || !pCurrent->HasPermission(SECURE_PERM_CFGPWD)) return 3;
  datalog::LogEvent(L"security", L"import", L"");
  xpathdoc* pDoc = OpenDocument(pszPath);
  if (!pDoc) {
    syslog(LOG_NOTICE, "Could not open security file\n");
    return 4;
  }
  // Only users below the importing one, and only what it holds itself.
  uint32_t uAccess = vSecureAccess.m_uState;
  uint32_t uTake = vSecureUserState[uAccess].m_uPerms | IMPORT_ALWAYS;
  for (uint32_t u = 0; u < uAccess; ++u) ReadUser(pDoc, u, uTake);
  delete pDoc;
  return 0;
}

bool SaveSecurity() {
  xpathdoc* pDoc = xpathdoc::Create(L"security");
  if (!pDoc) {
    syslog(LOG_ERR, "Could not create security document\n");
    return false;
  }
  xpathcontext* pRoot = pDoc->GetOrCreateElement(L"/security");
  xpathcontext* pUsers = pRoot ? pRoot->AddChild(L"users", L"") : nullptr;
  bool bOk = pUsers != nullptr;
  for (uint32_t u = LOCK_USER; bOk && u < HIDDEN_USER; ++u) bOk = WriteUser(pUsers, u);
  delete pUsers;
  delete pRoot;
  // The save replaces the old file only once the new one is complete.
  bOk = bOk && pDoc->Save(DataPath(SECURITY_FILE));
  delete pDoc;
  if (!bOk) syslog(LOG_ERR, "Could not create security document\n");
  return bOk;
}

void ShutdownSecurity() {}

uint32_t GetAccessState() { return vSecureAccess.m_uState; }

uint32_t GetEntryMode() { return vSecureAccess.m_uEntryMode; }

secureuser* GetCurrentUser() { return GetUser(vSecureAccess.m_uState); }

secureuser* GetUser(uint32_t uIndex) { return &vSecureUsers[uIndex < SECURE_USER_CNT ? uIndex : 0]; }

void GetLastUserName(widestr& sOut) {
  uint32_t u = vSecureAccess.m_uLastUser;
  sOut = u < SECURE_USER_CNT ? SECURE_USER_TABLE[u].m_pszName : nullptr;
}

bool Login(const wchar_t* pszEntry, uint32_t uMode) {
  if (!LoginAs(pszEntry, uMode)) return false;
  vSecureAccess.m_uEntryMode = uMode;
  return true;
}

bool Relogin(const wchar_t* pszEntry) { return LoginAs(pszEntry, vSecureAccess.m_uEntryMode); }

void Logout() {
  if (vSecureAccess.m_uState <= SECURE_ACCESS_UNLOCKED) return;
  vSecureAccess.m_uState = SECURE_ACCESS_UNLOCKED;
  vSecureAccess.m_uLastUser = NO_USER;
}

// The lock survives a restart only through the marker, so a lock whose
// marker could not be made is refused rather than reported.
bool LockUnit(const wchar_t* pszEntry) {
  if (!pszEntry || !Matches(LOCK_USER, HashPasscode(pszEntry))) return false;
  const char* pszPath = DataPath(LOCKED_FILE);
  int fd = pszPath ? open(pszPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666) : -1;
  if (fd < 0 || close(fd) != 0 || !filesys::IsFile(DataPath(LOCKED_FILE))) {
    syslog(LOG_ERR, "Could not create lock marker\n");
    return false;
  }
  filesys::Sync();
  vSecureAccess.m_uState = SECURE_ACCESS_LOCKED;
  vSecureAccess.m_uLastUser = LOCK_USER;
  return true;
}

// Likewise an unlock whose marker stays would lock the machine again at the
// next start. A marker that is already gone is no error.
bool UnlockUnit(const wchar_t* pszEntry) {
  if (!pszEntry) return false;
  uint32_t uHash = HashPasscode(pszEntry);
  uint32_t u = 0;
  while (u < SECURE_USER_CNT && !Matches(u, uHash)) ++u;
  if (u == SECURE_USER_CNT) return false;
  filesys::DeleteFile(DataPath(LOCKED_FILE));
  if (filesys::IsFile(DataPath(LOCKED_FILE))) {
    syslog(LOG_ERR, "Could not remove lock marker\n");
    return false;
  }
  filesys::Sync();
  vSecureAccess.m_uState = SECURE_ACCESS_UNLOCKED;
  vSecureAccess.m_uLastUser = u;
  return true;
}

bool IsOverrideCode(const wchar_t* pszEntry) {
  return pszEntry && vFactory.m_sOverride.GetLength() != 0 && vFactory.m_sOverride == pszEntry;
}

void MakeChallenge(widestr& sOut) {
  if (!vSecureAccess.m_bChallengeValid || os::GetElapsedMs(vSecureAccess.m_uChallengeStamp) > CHALLENGE_KEEP_MS) {
    vSecureAccess.m_uChallengeStamp = os::GetTimeMs();
    vSecureAccess.m_bChallengeValid = 1;
    vSecureAccess.m_uChallenge = vSecureAccess.m_uChallengeStamp % 10000;
  }
  uint32_t v = vSecureAccess.m_uChallenge;
  const wchar_t asz[5] = {static_cast<wchar_t>(L'0' + v / 1000 % 10), static_cast<wchar_t>(L'0' + v / 100 % 10),
                          static_cast<wchar_t>(L'0' + v / 10 % 10), static_cast<wchar_t>(L'0' + v % 10), 0};
  sOut = asz;
}

// A response is only accepted to a challenge that was shown, and only with
// the factory's scramble constants.
bool CheckChallengeResponse(const wchar_t* pszTyped) {
  if (!pszTyped || !vSecureAccess.m_bChallengeValid || !vFactory.m_scramble.m_bValid) return false;
  const wchar_t* p = pszTyped;
  while (iswspace(static_cast<wint_t>(*p))) ++p;
  uint64_t qwTyped = 0;
  for (; *p >= L'0' && *p <= L'9'; ++p)
    if (qwTyped <= 0xFFFFFFFFull) qwTyped = qwTyped * 10 + static_cast<uint64_t>(*p - L'0');
  return qwTyped == ChallengeResponse(vFactory.m_scramble, vSecureAccess.m_uChallenge);
}

}  // namespace secure
