// The security model: the users' state read from "security.xml" in the data
// directory, the access state (locked, unlocked, or the logged-in service
// user) with the "locked" marker file that carries a lock across restarts,
// and the recovery challenge of the override code.
//
// The factory secrets are not part of the program: the users' default
// passcodes, the override code and the challenge scramble constants are read
// at start-up from the read-only factory document "factory.xml" in the
// configuration directory. Whatever it lacks does not exist: a user without
// an entry has no default passcode, and without the override code or the
// scramble constants there is no recovery.
#pragma once

#include <stdint.h>
#include <wchar.h>

#include "base/widestr.h"
#include "secureuser.h"

// Access states; 2 to 8 are the index of the logged-in user.
enum {
  SECURE_ACCESS_LOCKED = 0,
  SECURE_ACCESS_UNLOCKED = 1,
};

namespace secure {

// Start-up: factory defaults, then "security.xml" over them; the machine
// starts locked while the "locked" marker exists.
void LoadSecurity();
// Reads "security.xml" again, discarding unsaved changes.
void ReloadSecurity();
// 0 imported, 3 the current user lacks "cfgusr" or "cfgpwd", 4 the file
// cannot be read. Only what the current user holds is imported, and only
// for users below it; the caller saves.
uint32_t ImportSecurity(const char* pszPath);
// Writes the user state to "security.xml"; false when it could not be
// built or written (the old file then stays as it was).
bool SaveSecurity();
void ShutdownSecurity();

uint32_t GetAccessState();
// 0 normal, 1 simple: the mode of the last successful login.
uint32_t GetEntryMode();
secureuser* GetCurrentUser();
// An index above 8 gives user 0.
secureuser* GetUser(uint32_t uIndex);
// Document name of the last authenticated user; empty for none, user 0 and
// the hidden user.
void GetLastUserName(widestr& sOut);

// Tries users 8 down to 2; mode 1 (simple) only for users in simple entry.
bool Login(const wchar_t* pszEntry, uint32_t uMode);
// As Login with the entry mode of the current login.
bool Relogin(const wchar_t* pszEntry);
void Logout();
// The "lock" user's passcode locks; false, and nothing changed, also when
// the marker cannot be created.
bool LockUnit(const wchar_t* pszEntry);
// The passcode of any user holding "login" unlocks; false, and nothing
// changed, also when the marker cannot be removed.
bool UnlockUnit(const wchar_t* pszEntry);

bool IsOverrideCode(const wchar_t* pszEntry);
// Four digits; the same challenge for 24 hours after it was made.
void MakeChallenge(widestr& sOut);
bool CheckChallengeResponse(const wchar_t* pszTyped);

}  // namespace secure
