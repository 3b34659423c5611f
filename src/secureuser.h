// The nine users of the security model: a passcode kept only as a hash, a
// permission word of eleven permissions with the entry mode in bit 31, and
// the rules that decide who may change what. The users are static objects
// handed out by secure::GetUser; callers never delete them.
#pragma once

#include <stdint.h>
#include <wchar.h>

#include "base/widestr.h"

constexpr uint32_t SECURE_USER_CNT = 9;
constexpr uint32_t SECURE_PERM_CNT = 11;
constexpr uint32_t SECURE_ENTRY_SIMPLE = 0x80000000u;
// Stored hash of a user without a passcode; a computed hash is always below
// the modulus and so never equals it.
constexpr uint32_t SECURE_NO_PASSCODE = 0xFFFFFFFFu;

// Permission indices (bit p of the permission word).
enum {
  SECURE_PERM_LOGIN = 0,
  SECURE_PERM_PWD = 1,
  SECURE_PERM_CFGPWD = 2,
  SECURE_PERM_CFGUSR = 3,
  SECURE_PERM_TECH = 4,
  SECURE_PERM_LIGHT = 5,
  SECURE_PERM_SO = 6,
  SECURE_PERM_SIZES = 7,
  SECURE_PERM_TIME = 8,
  SECURE_PERM_SS = 9,
  SECURE_PERM_PAYMENT = 10,
  // Pseudo-indices of the rule functions: the entry mode, and "cfgpwd" and
  // "cfgusr" together.
  SECURE_PERM_ENTRY = 11,
  SECURE_PERM_CFGALL = 12,
};

// The passcode hash: PASSCODE_HASH_BASE ^ E mod PASSCODE_HASH_MODULUS, E the
// seed word followed by the low 16 bits of each character. Hashes already
// stored in security documents verify only with these very values.
constexpr uint32_t PASSCODE_HASH_SEED = 0x5A17;
constexpr uint32_t PASSCODE_HASH_MODULUS = 0xC000003Du;  // 3221225533, prime
constexpr uint32_t PASSCODE_HASH_BASE = 13;

class secureuser {
 public:
  virtual ~secureuser() {}

  virtual uint32_t GetIndex() const = 0;
  // Text of the user in the current language ("Level 3").
  virtual void GetDisplayName(widestr& sOut) const = 0;
  // Name in the security document; empty for user 0 and the hidden user.
  virtual void GetName(widestr& sOut) const = 0;
  // No passcode and the default permissions kept by the fixed mask only.
  virtual bool Clear() = 0;
  virtual bool HasPasscode() const = 0;
  // No other user has this passcode; false for null.
  virtual bool IsPasscodeFree(const wchar_t* pszEntry) const = 0;
  // Stores the passcode, or removes it for null.
  virtual bool SetPasscode(const wchar_t* pszEntry) = 0;
  virtual bool CheckPasscode(const wchar_t* pszEntry) const = 0;
  virtual bool IsSimpleEntry() const = 0;
  virtual bool SetSimpleEntry(bool bSimple) = 0;
  virtual bool HasPermission(uint32_t uPerm) const = 0;
  virtual bool SetPermission(uint32_t uPerm, bool bAllow) = 0;
  // This user may change permission p (p 11: the entry mode) of the target.
  virtual bool CanModify(const secureuser* pTarget, uint32_t uPerm) const = 0;
  // This user may set or remove the target's passcode.
  virtual bool CanChangePasscodeOf(const secureuser* pTarget) const = 0;
};

// The user object of one index, over the shared user state below.
class secureuserpvt final : public secureuser {
 public:
  // An index outside the table gives user 0.
  explicit secureuserpvt(uint32_t uIndex = 0) : m_uIndex(uIndex < SECURE_USER_CNT ? uIndex : 0) {}
  void SetIndex(uint32_t uIndex) { m_uIndex = uIndex < SECURE_USER_CNT ? uIndex : 0; }

  uint32_t GetIndex() const override;
  void GetDisplayName(widestr& sOut) const override;
  void GetName(widestr& sOut) const override;
  bool Clear() override;
  bool HasPasscode() const override;
  bool IsPasscodeFree(const wchar_t* pszEntry) const override;
  bool SetPasscode(const wchar_t* pszEntry) override;
  bool CheckPasscode(const wchar_t* pszEntry) const override;
  bool IsSimpleEntry() const override;
  bool SetSimpleEntry(bool bSimple) override;
  bool HasPermission(uint32_t uPerm) const override;
  bool SetPermission(uint32_t uPerm, bool bAllow) override;
  bool CanModify(const secureuser* pTarget, uint32_t uPerm) const override;
  bool CanChangePasscodeOf(const secureuser* pTarget) const override;

 private:
  uint32_t m_uIndex;
};

// One row of the read-only user table. Default passcodes are not in it:
// they come from the factory document (secure::LoadSecurity).
struct secureuserdef {
  const wchar_t* m_pszName;   // document name; null for users 0 and 8
  uint32_t m_uTextId;         // display text
  const wchar_t* m_pszParam;  // "{1}" of the display text, or null
  uint32_t m_uDefaultPerms;   // default permission word
  uint32_t m_uFixedMask;      // bits that always keep their default
};
extern const secureuserdef SECURE_USER_TABLE[SECURE_USER_CNT];

// Document keys of the permissions, by index.
extern const wchar_t* const SECURE_PERM_KEYS[SECURE_PERM_CNT];

// The live state of every user, changed by the setters in memory only.
struct secureuserstate {
  uint32_t m_uHash;   // passcode hash, SECURE_NO_PASSCODE for none
  uint32_t m_uPerms;  // permission word
};
extern secureuserstate vSecureUserState[SECURE_USER_CNT];

namespace secure {

// The passcode hash of a text; null hashes as the empty text.
uint32_t HashPasscode(const wchar_t* pszEntry);

}  // namespace secure
