// Client of the system manager over one local sequenced-packet socket: the
// transport, the state machine that subscribes to notifications and sends
// requests one at a time with reply time-outs, and the dispatch of what
// arrives. Everything runs on the main thread and never blocks.
#pragma once

#include <stdint.h>
#include <wchar.h>

#include "sysman/sysmanmsg.h"

namespace sysman {

class protocoltzlist;

enum : uint8_t {
  SYSMAN_SYSINFO = 0x10,
  SYSMAN_SUBSCRIBE = 0x11,
  SYSMAN_DEVADD = 0x12,
  SYSMAN_DEVREM = 0x13,
  SYSMAN_UPDSTATUS = 0x20,
  SYSMAN_PKGINFO = 0x21,
  SYSMAN_UPDSTART = 0x22,
  SYSMAN_SETCLOCK = 0x50,
  SYSMAN_GETZONE = 0x51,
  SYSMAN_SETZONE = 0x52,
  SYSMAN_ZONELIST = 0x53,
};

enum : uint8_t {
  SYSMAN_ST_REQUEST = 1,
  SYSMAN_ST_OK = 2,
  SYSMAN_ST_TIMEOUT = 3,
};

const uint32_t SYSMAN_SUB_DEVICES = 1;
const uint32_t SYSMAN_SUB_UPDATE = 2;
const uint32_t SYSMAN_REPLY_TIMEOUT_MS = 10000;
const uint32_t SYSMAN_ZONELIST_TIMEOUT_MS = 20000;

using updstatusfn = void (*)(void* pCtx, uint32_t uValue, uint16_t uCode, const wchar_t* pszText, uint16_t uProgress);
using devaddfn = void (*)(void* pCtx, const wchar_t* pszClass, const wchar_t* pszName, const wchar_t* pszPath,
                          uint32_t uParamCount, const messageparam* pParams);
using devremfn = void (*)(void* pCtx, const wchar_t* pszClass, const wchar_t* pszName);

using sysinfofn = void (*)(void* pCtx, uint8_t uStatus, uint32_t uVersion, const wchar_t* pszFeatures);
using pkginfofn = void (*)(void* pCtx, uint8_t uStatus, uint32_t uWillUpdate, uint32_t uCanUpdate,
                           const wchar_t* pszName, uint32_t uIncompatible);
using updstartfn = void (*)(void* pCtx, uint8_t uStatus, uint32_t uValue);
using statusfn = void (*)(void* pCtx, uint8_t uStatus);
using getzonefn = void (*)(void* pCtx, uint8_t uStatus, const wchar_t* pszZone);
// The table is owned by the callee from then on (null unless status 2 and a
// zone file that could be opened).
using zonelistfn = void (*)(void* pCtx, uint8_t uStatus, protocoltzlist* pTable);

void SocketInit();
void Init();
// Connects, receives and dispatches; one step per main-loop pass.
void SocketPoll(int iUnused = 0);
void Tick(int iUnused = 0);
void Shutdown();
void SocketClose();

void OnConnected();
void OnDisconnected();
bool Send(const message& msg);
void Dispatch(const message& msg);

void SetUpdateStatusHandler(updstatusfn pfn, void* pCtx);
void SetDevAddHandler(devaddfn pfn, void* pCtx);
void SetDevRemHandler(devremfn pfn, void* pCtx);

// Each is false (nothing changes) while a request of its type is pending;
// the message goes out on a later Tick.
bool RequestSystemInfo(sysinfofn pfn, void* pCtx);
bool RequestPackageInfo(const wchar_t* pszPackage, pkginfofn pfn, void* pCtx);
bool RequestUpdateStart(const wchar_t* pszPackage, updstartfn pfn, void* pCtx);
bool RequestSetClock(uint32_t uLow, uint32_t uHigh, statusfn pfn, void* pCtx);
bool RequestGetTimeZone(getzonefn pfn, void* pCtx);
bool RequestSetTimeZone(const wchar_t* pszZone, statusfn pfn, void* pCtx);
// With a field count of 1 the 8-byte value goes as the request's field.
bool RequestZoneList(zonelistfn pfn, void* pCtx, uint8_t uFieldCount, uint64_t uValue = 0);

// Name of the abstract socket after its leading NUL; "Quorlo_Sysman" unless
// host runs and tests give one of their own (at most 107 bytes).
void SetSocketName(const char* pszName);

}  // namespace sysman
