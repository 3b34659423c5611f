// The screen-saver manager: which video playlist and which slide folder are
// current. Playlists are the list*.txt files of the screen-saver folder, each
// with an optional daypart, slide folder and inactive mark (or, under the
// custom schedule, the daypart and active flag saved in the settings). The
// playlist whose daypart holds the time of day is passed to the video link,
// its slide folder to the image library. Main thread only.
#pragma once

#include <stdint.h>

#include "base/widestr.h"
#include "winman/rect.h"

// One scanned playlist file.
struct ssplaylist {
  widestr m_wsName;    // file name in the screen-saver folder
  widestr m_wsSlides;  // slide folder below the screen-saver folder, or empty
  uint8_t m_bDefaultActive = 1;
  uint32_t m_uDefaultStart = 0;  // seconds since midnight
  uint32_t m_uDefaultEnd = 60;
  uint8_t m_bActive = 1;  // effective values: the defaults or the saved entry
  uint32_t m_uStart = 0;
  uint32_t m_uEnd = 60;
};

namespace ssman {

void Init();
void Shutdown();
// Takes the system manager's information when it arrives and re-evaluates
// the schedule at the end of the current period; every pass.
void Tick();

// Reads the folder again, then merges.
void RescanPlaylists();
// Effective values from the defaults or the saved schedule, then schedules.
void MergePlaylistSettings();
// Chooses the playlist for the local time of day.
void ScheduleDayparts();
// Passes playlist iIdx (-1: "list.txt") and its slides on when they changed.
void SelectPlaylist(int iIdx, bool bLoop);

// The playlist for the time of day (seconds since midnight) among the active
// ones, -1 for "list.txt", with the period [start, end) in seconds since
// midnight during which the choice cannot change.
int MatchDaypart(uint32_t uTime, uint32_t& uStart, uint32_t& uEnd);
// One playlist file's defaults and slide folder; false when it cannot be read.
bool ParsePlaylistFile(const wchar_t* pszName, ssplaylist& defaults, widestr& slides);

// The schedule page.
uint32_t GetPlaylistCount();
widestr GetPlaylistName(uint32_t uIdx);
bool IsPlaylistActive(uint32_t uIdx);
uint32_t GetPlaylistStart(uint32_t uIdx);
uint32_t GetPlaylistEnd(uint32_t uIdx);
widestr GetDefaultPlaylistName();
bool IsCustomSchedule();
void SetCustomSchedule(bool bOn);
// Only under the custom schedule and only on a change: saved and scheduled.
void SetPlaylistActive(uint32_t uIdx, bool bActive);
void SetPlaylistStart(uint32_t uIdx, uint32_t uSeconds);
void SetPlaylistEnd(uint32_t uIdx, uint32_t uSeconds);
// Removes the saved schedule entry of playlist uIdx and merges again.
void ForgetPlaylist(uint32_t uIdx);

// The video window and player mode.
void SetVideoRect(const rect& r, uint32_t uOrientation);
void SetPreviewVideoRect(const rect& r, uint32_t uOrientation);
void ShowVideo();
void HideVideo();
void StopVideo();
void SkipVideo();

// Plays playlist iIdx (-1: "list.txt") in the preview window, looping.
void StartPreview(int iIdx);
// Back to the normal window and the scheduled playlist.
void EndPreview();

}  // namespace ssman
