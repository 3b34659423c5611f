/*
 * Supplies fixed constants; build is plain 1, so zero padding is left to callers.
 */
#include "version.h"

namespace version {

unsigned GetMajor() { return 1; }
unsigned GetMinor() { return 36; }
unsigned GetBuild() { return 1; }
const wchar_t* GetTag() { return L"???"; }

}  // namespace version
