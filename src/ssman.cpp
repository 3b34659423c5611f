/*
 * Scanning, merging and scheduling form one chain over the shared vSSMan. RescanPlaylists reads
 * the folder into a list sorted by name, MergePlaylistSettings fills in the effective dayparts,
 * ScheduleDayparts matches them against local time, and SelectPlaylist passes a changed result to
 * the video and image code. Tick enters the chain at ScheduleDayparts when the clock leaves the
 * stored period; the schedule setters enter it after saving a change. During a preview the chain
 * still updates the current index but selects nothing, so EndPreview can return to the right
 * playlist. Init comes first and marks the folder for scanning at the next merge.
 */
#include "ssman.h"

#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/dbg.h"
#include "base/filesys.h"
#include "base/util.h"
#include "cfgsetting.h"
#include "images.h"
#include "linux/linuxsyscfg.h"
#include "video.h"

namespace {

const wchar_t DEFAULT_PLAYLIST[] = L"list.txt";
// A line is dropped once it reaches 1023 characters, so the longest one used has 1022.
const uint32_t SS_LINE_MAX = 1023;
const uint32_t SS_DAY = 86400;

struct videowindow {
  rect m_Rect = {0, 0, 100, 100};
  uint32_t m_uOrientation = 0;
};

// The order of avPlaylists matters: it is sorted by file name, and a later entry wins where
// dayparts overlap. m_iCurrent is an index into it, so a rescan must end in ScheduleDayparts
// before that index is used again.
struct ssmanstate {
  widestr m_wsDefaultSlides;
  // This and m_wsCurrentSlides hold what was last passed on; SelectPlaylist compares with them so
  // that a current playlist is not restarted.
  widestr m_wsCurrentName;
  widestr m_wsCurrentSlides;
  std::vector<ssplaylist> avPlaylists;
  // Makes the next MergePlaylistSettings read the folder first.
  uint8_t m_bRescan = 1;
  uint8_t m_bTimeKnown = 0;
  // While this is 1 no daypart is matched and list.txt is chosen.
  uint8_t m_bNoSchedule = 1;
  uint8_t m_bPreviewing = 0;
  videowindow m_Normal;
  videowindow m_Preview;
  int m_iCurrent = -1;
  // The period is half open, [start, end): m_iCurrent holds from the start up to, but not at, the
  // end.
  time_t m_tPeriodStart = 0;
  time_t m_tPeriodEnd = 0;
};
ssmanstate vSSMan;

// uIdx must be below the list size, and the reference holds until the next rescan clears the list.
ssplaylist& Playlist(uint32_t uIdx) {
  std::vector<ssplaylist>& avPlaylists = vSSMan.avPlaylists;
  DBG_ASSERT(uIdx<avPlaylists.size());
  return avPlaylists[uIdx];
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool StartsWith(const std::string& s, const char* psz) { return s.compare(0, strlen(psz), psz) == 0; }
bool EndsWith(const std::string& s, const char* psz) {
  const size_t n = strlen(psz);
  return s.size() >= n && s.compare(s.size() - n, n, psz) == 0;
}

// A slide folder must stay below the screen-saver folder: no absolute path,
// no "." or ".." step that leaves it.
bool ParseSlides(std::string sArg, widestr& slides) {
  // Backslashes are turned first so that the checks below see one separator: "..\x" becomes "../x"
  // and is refused.
  std::replace(sArg.begin(), sArg.end(), '\\', '/');
  if (!sArg.empty() && sArg.back() == '/') sArg.pop_back();
  if (StartsWith(sArg, "/") || StartsWith(sArg, "./") || StartsWith(sArg, "../") ||
      sArg.find("/./") != std::string::npos || sArg.find("/../") != std::string::npos || EndsWith(sArg, "/.") ||
      EndsWith(sArg, "/..") || sArg == "..")
    return false;
  // Reached only when the checks pass, so a refused folder leaves the one from an earlier line in
  // place.
  slides = widestr::FromUtf8(sArg.c_str());
  return true;
}

// Splits ":keyword argument", where the keyword must follow the colon directly. An unknown keyword
// is ignored, and when a keyword is repeated the last usable line wins. The caller guarantees at
// least the colon, which substr(1) removes.
void ParseDirective(const std::string& sLine, ssplaylist& defaults, widestr& slides) {
  std::string sText = sLine.substr(1);
  while (!sText.empty() && IsSpace(sText.back())) sText.pop_back();
  size_t uKey = 0;
  while (uKey < sText.size() && !IsSpace(sText[uKey])) ++uKey;
  const std::string sKeyword = sText.substr(0, uKey);
  size_t uArg = uKey;
  while (uArg < sText.size() && IsSpace(sText[uArg])) ++uArg;
  const std::string sArg = sText.substr(uArg);
  if (sKeyword == "daypart") {
    size_t uFirst = 0;
    while (uFirst < sArg.size() && !IsSpace(sArg[uFirst])) ++uFirst;
    size_t uSecond = uFirst;
    while (uSecond < sArg.size() && IsSpace(sArg[uSecond])) ++uSecond;
    // Two words are needed. For "6:00 11:00" uFirst is 4 and uSecond is 5; for a single word both
    // reach the end of the text, and the line is ignored with the defaults unchanged.
    if (uFirst == 0 || uSecond == uFirst || uSecond == sArg.size()) return;
    for (size_t u = uSecond; u < sArg.size(); ++u)
      if (IsSpace(sArg[u])) return;  // more than two words
    defaults.m_uDefaultStart = util::ParseClock(widestr::FromUtf8(sArg.substr(0, uFirst).c_str()));
    defaults.m_uDefaultEnd = util::ParseClock(widestr::FromUtf8(sArg.substr(uSecond).c_str()));
  } else if (sKeyword == "slides") {
    ParseSlides(sArg, slides);
  } else if (sKeyword == "inactive") {
    defaults.m_bDefaultActive = 0;
  }
}

// Lines of the file as the video player also reads them: ours start with ":".
void ParseLine(const std::string& sRaw, ssplaylist& defaults, widestr& slides) {
  // A NUL byte cannot be part of a folder name or a clock; the line is not used.
  if (sRaw.find('\0') != std::string::npos) return;
  std::string sLine = sRaw;
  // A carriage return at the front would hide the colon. One at the end is trimmed as white space
  // in ParseDirective.
  if (!sLine.empty() && sLine[0] == '\r') sLine.erase(0, 1);
  if (sLine.empty() || sLine[0] != ':') return;
  ParseDirective(sLine, defaults, slides);
}

// A std::string cannot be built from a null pointer, so null becomes the empty string.
std::string NarrowCopy(const char* psz) { return psz ? std::string(psz) : std::string(); }

bool IsPlaylistFileName(const widestr& name) {
  // The fallback playlist has no daypart of its own and must not compete with the scheduled ones.
  // "list2.txt" passes all three tests.
  if (name == DEFAULT_PLAYLIST) return false;
  if (wcsncmp(name.c_str(), L"list", 4) != 0) return false;
  return util::GetExtension(name.c_str()) == L"txt";
}

// Today's date at a time of day; 86,400 seconds is the next midnight.
time_t AtTimeOfDay(const struct tm& today, uint32_t uSeconds) {
  // Calendar fields are set, rather than seconds added to midnight, so the wall time stays right
  // on a day when the clocks change. 86,400 gives hour 24, which mktime carries into the next day.
  struct tm t = today;
  t.tm_hour = static_cast<int>(uSeconds / 3600);
  t.tm_min = static_cast<int>(uSeconds / 60 % 60);
  t.tm_sec = static_cast<int>(uSeconds % 60);
  // Lets mktime decide whether summer time holds at that hour, which may differ from now.
  t.tm_isdst = -1;
  return mktime(&t);
}

// The file's defaults stay beside the effective values, so leaving the custom schedule needs no
// new scan.
void ApplyDefaults(ssplaylist& p) {
  p.m_bActive = p.m_bDefaultActive;
  p.m_uStart = p.m_uDefaultStart;
  p.m_uEnd = p.m_uDefaultEnd;
}

void StoreEntry(const ssplaylist& p) {
  vCfgSetting.StoreSSDP(p.m_wsName.c_str(), p.m_bActive != 0, p.m_uStart, p.m_uEnd);
}

void SetWindow(const videowindow& w) { video::SetRect(&w.m_Rect, w.m_uOrientation); }

bool SameWindow(const videowindow& w, const rect& r, uint32_t uOrientation) {
  return w.m_Rect.x == r.x && w.m_Rect.y == r.y && w.m_Rect.w == r.w && w.m_Rect.h == r.h &&
         w.m_uOrientation == uOrientation;
}

}  // namespace

namespace ssman {

void Init() {
  vSSMan.m_Normal = videowindow();
  vSSMan.m_Preview = videowindow();
  SetWindow(vSSMan.m_Normal);
  // The old list is not cleared here; this flag has it rebuilt at the next merge.
  vSSMan.m_bRescan = 1;
  vSSMan.m_bNoSchedule = 1;
  vSSMan.m_bTimeKnown = 0;
  vSSMan.m_bPreviewing = 0;
  vSSMan.m_wsCurrentName = widestr();
  vSSMan.m_wsCurrentSlides = widestr();
  vSSMan.m_iCurrent = -1;
  vSSMan.m_tPeriodStart = vSSMan.m_tPeriodEnd = time(nullptr);
}

void Shutdown() {
  video::SetMode(video::VIDEO_STOP);
  // Swapping with an empty vector also frees the storage, which clear() would keep.
  std::vector<ssplaylist>().swap(vSSMan.avPlaylists);
}

// Returns false before touching the outputs when the file cannot be opened. Otherwise both outputs
// are reset first, so nothing carries over from an earlier file.
bool ParsePlaylistFile(const wchar_t* pszName, ssplaylist& defaults, widestr& slides) {
  const char* pszPath = filesys::GetPath(FSDIR_SCREENSAVER, nullptr, pszName, false);
  if (!pszPath) return false;
  FILE* pFile = fopen(pszPath, "rbe");
  if (!pFile) return false;
  defaults.m_bDefaultActive = 1;
  defaults.m_uDefaultStart = 0;
  // Without a usable daypart line the playlist runs from 0 to 60 seconds, the first minute after
  // midnight.
  defaults.m_uDefaultEnd = 60;
  slides = widestr();
  std::string sLine;
  bool bOverlong = false;
  for (int c; (c = getc(pFile)) != EOF;) {
    if (c == '\n') {
      if (!bOverlong) ParseLine(sLine, defaults, slides);
      sLine.clear();
      bOverlong = false;
      continue;
    }
    if (bOverlong) continue;
    sLine += static_cast<char>(c);
    // A line longer than the reader's buffer is dropped with its continuation.
    if (sLine.size() >= SS_LINE_MAX) {
      bOverlong = true;
      sLine.clear();
    }
  }
  // The last line may lack a newline and would otherwise be lost.
  if (!bOverlong && !sLine.empty()) ParseLine(sLine, defaults, slides);
  fclose(pFile);
  return true;
}

void RescanPlaylists() {
  vSSMan.avPlaylists.clear();
  // Forgetting the name makes the next selection start the playlist again even under the same
  // name, as the file's contents may have changed.
  vSSMan.m_wsCurrentName = widestr();
  ssplaylist defaults;
  widestr slides;
  // Of list.txt just the slide folder is kept; its daypart and inactive mark are read but not
  // used.
  vSSMan.m_wsDefaultSlides = ParsePlaylistFile(DEFAULT_PLAYLIST, defaults, slides) ? slides : widestr();
  const std::string sDir = NarrowCopy(filesys::GetPath(FSDIR_SCREENSAVER, nullptr, nullptr, false));
  std::unique_ptr<filesysdiritt> pDir(filesys::OpenDir(sDir.c_str()));
  widestr name;
  bool bIsDir = false;
  while (pDir && pDir->Next(name, bIsDir)) {
    if (bIsDir || !IsPlaylistFileName(name)) continue;
    ssplaylist p;
    if (!ParsePlaylistFile(name.c_str(), p, p.m_wsSlides)) continue;
    p.m_wsName = name;
    ApplyDefaults(p);
    vSSMan.avPlaylists.push_back(p);
  }
  // Directory order is arbitrary. Sorting gives overlapping dayparts a fixed winner: the last name
  // in the sort order.
  std::sort(vSSMan.avPlaylists.begin(), vSSMan.avPlaylists.end(),
            [](const ssplaylist& a, const ssplaylist& b) { return a.m_wsName < b.m_wsName; });
  // Must be cleared before the merge, which would otherwise call back into this function without
  // end.
  vSSMan.m_bRescan = 0;
  MergePlaylistSettings();
}

void MergePlaylistSettings() {
  if (vSSMan.m_bRescan) {
    RescanPlaylists();
    // RescanPlaylists has already called this function again with the flag cleared, so the merge
    // is done.
    return;
  }
  if (!vCfgSetting.GetSSDPUseCustom()) {
    for (ssplaylist& p : vSSMan.avPlaylists) ApplyDefaults(p);
  } else {
    for (ssplaylist& p : vSSMan.avPlaylists) {
      bool bActive = false;
      uint32_t uFrom = 0, uTo = 0;
      // A saved entry replaces all three values. A file without one starts from its defaults,
      // which are saved at once so that the settings list it too.
      if (vCfgSetting.FindSSDP(p.m_wsName.c_str(), bActive, uFrom, uTo)) {
        p.m_bActive = bActive ? 1 : 0;
        p.m_uStart = uFrom;
        p.m_uEnd = uTo;
      } else {
        ApplyDefaults(p);
        StoreEntry(p);
      }
    }
    // Names are gathered first and removed afterwards, so the index loop does not run over a list
    // that is changing.
    std::vector<widestr> stale;
    for (uint32_t i = 0; i < vCfgSetting.GetSSDPCount(); ++i) {
      widestr file;
      bool bActive = false;
      uint32_t uFrom = 0, uTo = 0;
      vCfgSetting.GetSSDP(i, file, bActive, uFrom, uTo);
      const bool bKnown = std::any_of(vSSMan.avPlaylists.begin(), vSSMan.avPlaylists.end(),
                                      [&file](const ssplaylist& p) { return p.m_wsName == file; });
      if (!bKnown) stale.push_back(file);
    }
    for (const widestr& file : stale) vCfgSetting.RemoveSSDP(file.c_str());
  }
  ScheduleDayparts();
}

// The first loop finds the last active playlist that holds uTime, together with its own span. The
// second loop narrows that span by later playlists, which would take over when their turn comes.
// Earlier ones cannot, because the winner beats them.
int MatchDaypart(uint32_t uTime, uint32_t& uStart, uint32_t& uEnd) {
  const std::vector<ssplaylist>& list = vSSMan.avPlaylists;
  int iWinner = -1;
  uStart = 0;
  uEnd = SS_DAY;
  for (size_t i = 0; i < list.size(); ++i) {
    const ssplaylist& p = list[i];
    if (!p.m_bActive) continue;
    const uint32_t s = p.m_uStart, e = p.m_uEnd;
    if (s < e) {
      if (s <= uTime && uTime < e) iWinner = static_cast<int>(i), uStart = s, uEnd = e;
    } else if (uTime >= s) {
      // Start at or after end means the daypart runs over midnight, and the period stops at the
      // day's edge. For 79200 to 21600 (22:00 to 06:00), 82800 gives [79200, 86400) and 18000
      // gives [0, 21600). Equal start and end cover the whole day.
      iWinner = static_cast<int>(i), uStart = s, uEnd = SS_DAY;
    } else if (uTime < e) {
      iWinner = static_cast<int>(i), uStart = 0, uEnd = e;
    }
  }
  if (iWinner < 0) uStart = 0, uEnd = SS_DAY;
  // A later playlist that begins inside the period ends it; one that ended
  // before now starts it.
  for (size_t i = static_cast<size_t>(iWinner + 1); i < list.size(); ++i) {
    const ssplaylist& p = list[i];
    if (!p.m_bActive) continue;
    // Example: the winner holds the whole day and it is 36000 (10:00). A later playlist from 21600
    // to 28800 moves the start to 28800, and one from 43200 to 50400 moves the end to 43200.
    if (uStart < p.m_uEnd && p.m_uEnd <= uTime) uStart = p.m_uEnd;
    if (uTime < p.m_uStart && p.m_uStart < uEnd) uEnd = p.m_uStart;
  }
  return iWinner;
}

// The date and the time of day come from one clock reading, so they cannot fall on different sides
// of midnight.
void ScheduleDayparts() {
  const time_t tNow = time(nullptr);
  struct tm today;
  localtime_r(&tNow, &today);
  const uint32_t uTime = static_cast<uint32_t>(today.tm_hour * 3600 + today.tm_min * 60 + today.tm_sec);
  int iIdx = -1;
  uint32_t uStart = 0, uEnd = SS_DAY;
  if (!vSSMan.m_bNoSchedule && !vSSMan.avPlaylists.empty()) iIdx = MatchDaypart(uTime, uStart, uEnd);
  vSSMan.m_tPeriodStart = AtTimeOfDay(today, uStart);
  vSSMan.m_tPeriodEnd = AtTimeOfDay(today, uEnd);
  vSSMan.m_iCurrent = iIdx;
  // A preview keeps the player; the index stored above is picked up by EndPreview.
  if (!vSSMan.m_bPreviewing) SelectPlaylist(iIdx, false);
}

void Tick() {
  // The feature is looked up once, when the information first arrives. Until then the function
  // goes no further than the m_bNoSchedule test.
  if (!vSSMan.m_bTimeKnown && syscfg::IsPresent(SYSCFG_SYSMAN)) {
    vSSMan.m_bTimeKnown = 1;
    vSSMan.m_bNoSchedule = syscfg::HasFeature(SYSCFG_SYSMAN, L"time") ? 0 : 1;
    ScheduleDayparts();
  }
  if (vSSMan.m_bNoSchedule) return;
  const time_t tNow = time(nullptr);
  // A time before the start means that the clock was set back. The end is at most the next
  // midnight, so each new day is scheduled afresh.
  if (tNow < vSSMan.m_tPeriodStart || tNow >= vSSMan.m_tPeriodEnd) ScheduleDayparts();
}

// An index outside the list counts as list.txt. Since an unchanged name is not passed on, bLoop
// has an effect only when the playlist changes.
void SelectPlaylist(int iIdx, bool bLoop) {
  const bool bListed = iIdx >= 0 && static_cast<size_t>(iIdx) < vSSMan.avPlaylists.size();
  const widestr name = bListed ? vSSMan.avPlaylists[static_cast<size_t>(iIdx)].m_wsName : widestr(DEFAULT_PLAYLIST);
  const widestr slides = bListed ? vSSMan.avPlaylists[static_cast<size_t>(iIdx)].m_wsSlides : vSSMan.m_wsDefaultSlides;
  if (!(name == vSSMan.m_wsCurrentName)) {
    vSSMan.m_wsCurrentName = name;
    printf("SSMan: playlist \"%ls\"\n", name.c_str());
    video::PlayPlaylist(filesys::GetPathW(FSDIR_SCREENSAVER, nullptr, name.c_str(), false), bLoop);
  }
  // Compared apart from the name, because two playlists may share a slide folder, which then need
  // not be loaded again.
  if (!(slides == vSSMan.m_wsCurrentSlides)) {
    vSSMan.m_wsCurrentSlides = slides;
    printf("SSMan: slides \"%ls\"\n", slides.c_str());
    images::SetBackgroundDir(slides);
    images::PrefetchBackground();
  }
}

uint32_t GetPlaylistCount() { return static_cast<uint32_t>(vSSMan.avPlaylists.size()); }
widestr GetPlaylistName(uint32_t uIdx) { return Playlist(uIdx).m_wsName; }
bool IsPlaylistActive(uint32_t uIdx) { return Playlist(uIdx).m_bActive != 0; }
uint32_t GetPlaylistStart(uint32_t uIdx) { return Playlist(uIdx).m_uStart; }
uint32_t GetPlaylistEnd(uint32_t uIdx) { return Playlist(uIdx).m_uEnd; }
widestr GetDefaultPlaylistName() { return widestr(DEFAULT_PLAYLIST); }
bool IsCustomSchedule() { return vCfgSetting.GetSSDPUseCustom(); }

void SetCustomSchedule(bool bOn) {
  if (bOn == vCfgSetting.GetSSDPUseCustom()) return;
  vCfgSetting.SetSSDPUseCustom(bOn);
  MergePlaylistSettings();
}

void SetPlaylistActive(uint32_t uIdx, bool bActive) {
  ssplaylist& p = Playlist(uIdx);
  // Under the default schedule the values belong to the files, so the call is ignored.
  if (!vCfgSetting.GetSSDPUseCustom() || (p.m_bActive != 0) == bActive) return;
  p.m_bActive = bActive ? 1 : 0;
  StoreEntry(p);
  ScheduleDayparts();
}

void SetPlaylistStart(uint32_t uIdx, uint32_t uSeconds) {
  ssplaylist& p = Playlist(uIdx);
  if (!vCfgSetting.GetSSDPUseCustom() || p.m_uStart == uSeconds) return;
  p.m_uStart = uSeconds;
  StoreEntry(p);
  ScheduleDayparts();
}

void SetPlaylistEnd(uint32_t uIdx, uint32_t uSeconds) {
  ssplaylist& p = Playlist(uIdx);
  if (!vCfgSetting.GetSSDPUseCustom() || p.m_uEnd == uSeconds) return;
  p.m_uEnd = uSeconds;
  StoreEntry(p);
  ScheduleDayparts();
}

void ForgetPlaylist(uint32_t uIdx) {
  vCfgSetting.RemoveSSDP(Playlist(uIdx).m_wsName.c_str());
  // Under the custom schedule the merge finds no entry for a file still listed and saves its
  // defaults again, so the playlist returns to its file's values.
  MergePlaylistSettings();
}

void SetVideoRect(const rect& r, uint32_t uOrientation) {
  if (SameWindow(vSSMan.m_Normal, r, uOrientation)) return;
  vSSMan.m_Normal.m_Rect = r;
  vSSMan.m_Normal.m_uOrientation = uOrientation;
  // During a preview the new window is just remembered; EndPreview applies it.
  if (!vSSMan.m_bPreviewing) SetWindow(vSSMan.m_Normal);
}

void SetPreviewVideoRect(const rect& r, uint32_t uOrientation) {
  if (SameWindow(vSSMan.m_Preview, r, uOrientation)) return;
  vSSMan.m_Preview.m_Rect = r;
  vSSMan.m_Preview.m_uOrientation = uOrientation;
  if (vSSMan.m_bPreviewing) SetWindow(vSSMan.m_Preview);
}

void ShowVideo() { video::SetMode(video::VIDEO_SHOW); }
void HideVideo() { video::SetMode(video::VIDEO_HIDE); }
void StopVideo() { video::SetMode(video::VIDEO_STOP); }
void SkipVideo() { video::Skip(); }

void StartPreview(int iIdx) {
  // The window is set on entry only, so a second call while previewing just changes the playlist.
  if (!vSSMan.m_bPreviewing) {
    vSSMan.m_bPreviewing = 1;
    SetWindow(vSSMan.m_Preview);
  }
  SelectPlaylist(iIdx, true);
}

void EndPreview() {
  if (!vSSMan.m_bPreviewing) return;
  vSSMan.m_bPreviewing = 0;
  SetWindow(vSSMan.m_Normal);
  // m_iCurrent was kept up to date during the preview, so this is the playlist due now, not the
  // one from before.
  SelectPlaylist(vSSMan.m_iCurrent, true);
}

}  // namespace ssman
