/*
 * Holds the user table, the live state of the users and the rules by which one user may change
 * another. A user object carries just an index; its passcode hash and permission word sit in
 * vSecureUserState, so objects with the same index share them. A setter first asks the user from
 * secure::GetCurrentUser whether the change is allowed, returns false with nothing changed if not,
 * and otherwise alters memory alone until SaveSecurity writes it out.
 */
#include "secureuser.h"

#include "base/phrasetable.h"
#include "datalog.h"
#include "secure.h"

namespace {

const uint32_t TEXT_NOBODY = 159;
const uint32_t TEXT_LOCK = 200;
const uint32_t TEXT_LEVEL = 201;

// Row of a user; an index outside the table names user 0.
const secureuserdef& Def(uint32_t uIndex) { return SECURE_USER_TABLE[uIndex < SECURE_USER_CNT ? uIndex : 0]; }

// Compares indices, not addresses, because two objects with one index are the same user.
bool IsSelf(const secureuser* pA, const secureuser* pB) { return pA->GetIndex() == pB->GetIndex(); }

// The data-logger event of an allowed change, named for the user changed.
void LogChange(const wchar_t* pszType, uint32_t uIndex) {
  widestr sDetails(L"of ");
  if (Def(uIndex).m_pszName) sDetails += Def(uIndex).m_pszName;
  datalog::LogEvent(L"security", pszType, sDetails);
}

}  // namespace

// A bit set in the last column closes that permission to the setters. For "lock" the mask
// 0xFFFFFFFE leaves only bit 0, "login", open; level1 to level5 have mask 0, so their permissions
// can all change.
const secureuserdef SECURE_USER_TABLE[SECURE_USER_CNT] = {
    {nullptr, TEXT_NOBODY, nullptr, 0, 0xFFFFFFFFu},
    {L"lock", TEXT_LOCK, nullptr, 0x80000001u, 0xFFFFFFFEu},
    {L"level1", TEXT_LEVEL, L"1", 0x80000041u, 0},
    {L"level2", TEXT_LEVEL, L"2", 0x80000000u, 0},
    {L"level3", TEXT_LEVEL, L"3", 0x800003E7u, 0},
    {L"level4", TEXT_LEVEL, L"4", 0, 0},
    {L"level5", TEXT_LEVEL, L"5", 0, 0},
    {L"level6", TEXT_LEVEL, L"6", 0x000007FFu, 0xFFFFFFFFu},
    {nullptr, TEXT_LEVEL, L"7", 0x000007FDu, 0xFFFFFFFFu},
};

const wchar_t* const SECURE_PERM_KEYS[SECURE_PERM_CNT] = {
    L"login", L"pwd", L"cfgpwd", L"cfgusr", L"tech", L"light", L"so", L"sizes", L"time", L"ss", L"payment",
};

secureuserstate vSecureUserState[SECURE_USER_CNT] = {
    {SECURE_NO_PASSCODE, 0}, {SECURE_NO_PASSCODE, 0}, {SECURE_NO_PASSCODE, 0},
    {SECURE_NO_PASSCODE, 0}, {SECURE_NO_PASSCODE, 0}, {SECURE_NO_PASSCODE, 0},
    {SECURE_NO_PASSCODE, 0}, {SECURE_NO_PASSCODE, 0}, {SECURE_NO_PASSCODE, 0},
};

namespace secure {

// Modular exponentiation by repeated squaring over the exponent's bits,
// lowest first: the seed word, then one 16-bit word per character.
uint32_t HashPasscode(const wchar_t* pszEntry) {
  // Both factors stay below the modulus, which is under 2^32, so a product fits in 64 bits before
  // it is reduced.
  const uint64_t M = PASSCODE_HASH_MODULUS;
  uint64_t qwResult = 1;
  uint64_t qwBase = PASSCODE_HASH_BASE;
  uint32_t uWord = PASSCODE_HASH_SEED;
  const wchar_t* p = pszEntry ? pszEntry : L"";
  for (;;) {
    // All 16 bits are walked even when the high ones are zero, so each character keeps its own
    // place in the exponent: "1" gives 0x5A17 + 0x31 * 65536 = 0x315A17.
    for (unsigned uBit = 0; uBit < 16; ++uBit) {
      if (uWord & (1u << uBit)) qwResult = qwResult * qwBase % M;
      qwBase = qwBase * qwBase % M;
    }
    uWord = static_cast<uint32_t>(*p) & 0xFFFFu;
    if (uWord == 0) break;
    ++p;
  }
  return static_cast<uint32_t>(qwResult);
}

}  // namespace secure

uint32_t secureuserpvt::GetIndex() const { return m_uIndex; }

void secureuserpvt::GetDisplayName(widestr& sOut) const {
  sOut = vPhraseTable.Format(Def(m_uIndex).m_uTextId, Def(m_uIndex).m_pszParam);
}

void secureuserpvt::GetName(widestr& sOut) const { sOut = Def(m_uIndex).m_pszName; }

bool secureuserpvt::Clear() {
  if (!secure::GetCurrentUser()->CanModify(this, SECURE_PERM_LOGIN)) return false;
  LogChange(L"clearuser", m_uIndex);
  vSecureUserState[m_uIndex].m_uHash = SECURE_NO_PASSCODE;
  // Level3 (mask 0) is left with no permission, while "lock" gets 0x80000001 & 0xFFFFFFFE =
  // 0x80000000: simple entry stays, "login" goes. Without "login", CanChangePasscodeOf refuses a
  // new passcode until SetPermission grants it again.
  vSecureUserState[m_uIndex].m_uPerms = Def(m_uIndex).m_uDefaultPerms & Def(m_uIndex).m_uFixedMask;
  return true;
}

bool secureuserpvt::HasPasscode() const { return vSecureUserState[m_uIndex].m_uHash != SECURE_NO_PASSCODE; }

bool secureuserpvt::IsPasscodeFree(const wchar_t* pszEntry) const {
  if (!pszEntry) return false;
  uint32_t uHash = secure::HashPasscode(pszEntry);
  for (uint32_t u = 0; u < SECURE_USER_CNT; ++u)
    if (u != m_uIndex && vSecureUserState[u].m_uHash == uHash) return false;
  return true;
}

bool secureuserpvt::SetPasscode(const wchar_t* pszEntry) {
  if (!secure::GetCurrentUser()->CanChangePasscodeOf(this)) return false;
  LogChange(pszEntry ? L"chgpwd" : L"resetpwd", m_uIndex);
  vSecureUserState[m_uIndex].m_uHash = pszEntry ? secure::HashPasscode(pszEntry) : SECURE_NO_PASSCODE;
  return true;
}

bool secureuserpvt::CheckPasscode(const wchar_t* pszEntry) const {
  // The null test comes first because HashPasscode takes null as the empty text, which could match
  // a stored hash.
  return pszEntry && secure::HashPasscode(pszEntry) == vSecureUserState[m_uIndex].m_uHash;
}

bool secureuserpvt::IsSimpleEntry() const { return (vSecureUserState[m_uIndex].m_uPerms & SECURE_ENTRY_SIMPLE) != 0; }

bool secureuserpvt::SetSimpleEntry(bool bSimple) {
  if (!secure::GetCurrentUser()->CanModify(this, SECURE_PERM_ENTRY)) return false;
  uint32_t& uPerms = vSecureUserState[m_uIndex].m_uPerms;
  uPerms = bSimple ? (uPerms | SECURE_ENTRY_SIMPLE) : (uPerms & ~SECURE_ENTRY_SIMPLE);
  return true;
}

bool secureuserpvt::HasPermission(uint32_t uPerm) const {
  uint32_t uPerms = vSecureUserState[m_uIndex].m_uPerms;
  if (uPerm == SECURE_PERM_CFGALL) {
    const uint32_t uBoth = (1u << SECURE_PERM_CFGPWD) | (1u << SECURE_PERM_CFGUSR);
    return (uPerms & uBoth) == uBoth;
  }
  return uPerm <= SECURE_PERM_ENTRY && (uPerms & (1u << uPerm)) != 0;
}

bool secureuserpvt::SetPermission(uint32_t uPerm, bool bAllow) {
  if (!secure::GetCurrentUser()->CanModify(this, uPerm)) return false;
  // CanModify also accepts the pseudo-indices 11 and 12, which are not permissions to set here;
  // the entry mode goes through SetSimpleEntry.
  if (uPerm >= SECURE_PERM_CNT || (Def(m_uIndex).m_uFixedMask & (1u << uPerm))) return false;
  LogChange(L"chgperm", m_uIndex);
  uint32_t& uPerms = vSecureUserState[m_uIndex].m_uPerms;
  uPerms = bAllow ? (uPerms | (1u << uPerm)) : (uPerms & ~(1u << uPerm));
  return true;
}

// Only a user holding "cfgusr" changes anything, and only of lower users;
// "login", "pwd" and the entry mode need "cfgpwd", every other permission
// needs the modifier to hold it itself. Fixed bits never change.
bool secureuserpvt::CanModify(const secureuser* pTarget, uint32_t uPerm) const {
  if (!pTarget || uPerm > SECURE_PERM_CFGALL) return false;
  if (!HasPermission(SECURE_PERM_CFGUSR)) return false;
  if (m_uIndex <= pTarget->GetIndex()) return false;
  bool bNeedsCfgPwd = uPerm == SECURE_PERM_LOGIN || uPerm == SECURE_PERM_PWD || uPerm == SECURE_PERM_ENTRY;
  if (!HasPermission(bNeedsCfgPwd ? static_cast<uint32_t>(SECURE_PERM_CFGPWD) : uPerm)) return false;
  // For the entry mode this tests mask bit 11, though the mode is stored in bit 31; each mask in
  // the table has both bits alike, and a new row must keep that.
  return (Def(pTarget->GetIndex()).m_uFixedMask & (1u << uPerm)) == 0;
}

bool secureuserpvt::CanChangePasscodeOf(const secureuser* pTarget) const {
  if (!pTarget) return false;
  if (IsSelf(this, pTarget) && HasPermission(SECURE_PERM_PWD)) return true;
  // "cfgusr" is not needed here: level3 with its default 0x800003E7 holds "cfgpwd" and can set the
  // passcode of level1 (0x80000041, "login" set) but not of level2 (0x80000000).
  return HasPermission(SECURE_PERM_CFGPWD) && m_uIndex > pTarget->GetIndex() &&
         pTarget->HasPermission(SECURE_PERM_LOGIN);
}
