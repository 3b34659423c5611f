// Our own software stand-in for the Vivante 2D GPU library: it answers the
// calls of linux/gal.h under the names the library gives them.
//
// The engine works on 32-bit GPU addresses. Video memory allocated through
// the HAL, and any memory registered with galsim::MapMemory (the mapped
// framebuffer), gets a range of that address space; every access goes
// through the address table, so the engine runs on 64-bit hosts and never
// touches memory outside a registered range. All work is carried out at
// the call, so a commit only has to report success.
//
// Beside the library's calls, namespace galsim gives what tests and host
// runs need: a call log with the values passed, counts of live objects and
// video memory, a video-memory limit and the failure of a chosen call.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "linux/gal.h"

namespace galsim {

// One logged call: its name, the values passed (after the object handle;
// rects as left, top, right, bottom; arrays by their elements) and the
// status it returned.
struct galcall {
  std::string sName;
  std::vector<int64_t> args;
  galstatus iStatus;
};

// Registers memory the engine may reach at a GPU address (the mapped
// framebuffer). False when the range overlaps one already registered.
bool MapMemory(uint32_t uGpuAddr, void* pHost, uint32_t uBytes);
void UnmapMemory(uint32_t uGpuAddr);

// Log off and empty, no failures pending, no memory limit, unlocks
// deferred: the state a fresh process starts in (objects and memory stay).
void Reset();

// The call log is off until enabled, so that a long host run does not grow.
void EnableLog(bool bOn);
std::vector<galcall> GetLog();
void ClearLog();
std::string Format(const galcall& call);

// The next call named pszName (for the HAL calls: with that command, or any
// when iCommand is -1), after uSkip matching calls, returns iStatus and does
// nothing else.
void FailCall(const char* pszName, galstatus iStatus, uint32_t uSkip = 0, int64_t iCommand = -1);
void ClearFailures();

// Allocations beyond this many live bytes fail with GAL_OUT_OF_MEMORY.
void SetMemoryLimit(uint64_t uBytes);
// Whether an asynchronous unlock answers that it must be scheduled (default).
void SetUnlockDeferred(bool bDeferred);

uint64_t LiveBytes();
uint32_t LiveNodes();
uint32_t LockedNodes();
// OS, HAL and 2D engine objects not yet destroyed.
uint32_t LiveObjects();

}  // namespace galsim
