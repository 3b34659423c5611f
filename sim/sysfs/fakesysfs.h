// A sysfs tree of plain files below the root prefix: GPIO lines whose value
// files hold "0" or "1" (the tests change them as a sensor or button would)
// and brightness files; every file keeps the bytes written to it, so tests
// read back exactly what the program wrote.
#pragma once

#include <stdint.h>

#include <string>

namespace sysfssim {

// "/sys/class/gpio/export" and "unexport" as FIFOs held open here, so every
// separate write to them is kept in order (Read drains them).
bool MakeGpioControl();
void ReleaseGpioControl();
// "/sys/class/gpio/gpio<id>/direction" (empty) and "value" holding the level.
bool MakeGpioLine(uint32_t uId, bool bHigh);
// Rewrites the value file in place (same file, so open descriptors see it).
bool SetGpioLevel(uint32_t uId, bool bHigh);
std::string GpioValuePath(uint32_t uId);
std::string GpioDirectionPath(uint32_t uId);

// An empty file at the absolute path (below the root prefix).
bool MakeFile(const std::string& sPath);
// Everything written to the file at the absolute path.
std::string Read(const std::string& sPath);

}  // namespace sysfssim
