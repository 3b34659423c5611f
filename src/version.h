// The program's own version number, 1.36.001: logged at start-up, sent to
// the data logger and shown on the version page.
#pragma once

namespace version {

unsigned GetMajor();
unsigned GetMinor();
unsigned GetBuild();
const wchar_t* GetTag();

}  // namespace version
