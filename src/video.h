// The link to the video player, a separate process that plays the screen
// saver's playlists in a window over the user interface. The link keeps the
// wanted player state (window, mode, playlist, skip and stop requests) and
// sends whatever changed, one message per main-loop pass, over the player's
// local sequenced-packet socket. Main thread only; nothing blocks.
#pragma once

#include <stdint.h>

#include "base/latin1str.h"
#include "base/widestr.h"
#include "sysman/sysmanmsg.h"
#include "winman/rect.h"

namespace video {

enum : uint8_t {
  VIDEO_MSG_WINDOW = 0x20,    // ' ': width, height, x, y, rotation code
  VIDEO_MSG_PLAYLIST = 0x30,  // '0': path, loop flag; from the player: ended
  VIDEO_MSG_MODE = 0x31,      // '1': 0 stop, 1 show, 2 hide
  VIDEO_MSG_SKIP = 0x32,      // '2': next item
};

// Modes as callers give them.
enum : uint32_t { VIDEO_STOP = 0, VIDEO_HIDE = 1, VIDEO_SHOW = 2 };

void SocketInit();
// Wanted state: a stop pending, window 0, 0, 100, 100, not connected.
void Init();
// Connects while down, then receives; once per pass.
void SocketPoll();
// Sends the first pending item, at most one per pass.
void Tick();
// Sends the stop message at once.
void Shutdown();
void SocketClose();

void SetRect(const rect* pRect, uint32_t uOrientation);
void SetMode(uint32_t uMode);
// Always pending again, even for the same path.
void PlayPlaylist(const widestr& path, bool bLoop);
void Skip();

// One message in one packet; false when not connected, the message does not
// encode or the packet went short.
bool SocketSend(const sysman::message& msg);

void OnConnected();
void OnDisconnected();
void OnMessage(const sysman::message& msg);

// Rotation code of the window message for an orientation word.
uint8_t RotationCode(uint32_t uOrientation);

// Name of the abstract socket after its leading NUL; "Quorlo_Video" unless
// host runs and tests give one of their own (null restores it).
void SetSocketName(const char* pszName);

}  // namespace video

// Device-identity texts.
namespace netid {

// 12 upper-case hex digits from "/var/macaddr", "000000000000" when unusable.
latin1str GetMacAddress();
// Dotted IPv4 address of the default route's interface, else "0.0.0.0".
latin1str GetIpAddress();
latin1str GetNullUuid();

}  // namespace netid
