// The screen-saver schedule page: the playlists of the screen-saver folder
// in a list (the default playlist first), a choice between the default
// schedule of the playlist files and a custom one, and for the chosen
// playlist its enabled flag and day part, editable under the custom
// schedule. While the page is shown the chosen playlist is previewed in
// the strip of the screen that the time keypad takes when it opens: its
// videos in a window of the video player, its slides in an image view
// that moves on every 15 seconds. A tap on the preview skips to the next
// video.
#pragma once

#include <stdint.h>

#include "cmnctl/dropradio.h"
#include "cmnctl/listctl.h"
#include "cmnctl/radio.h"
#include "cmnctl/timeedit.h"
#include "cmnctl/txtlabel.h"
#include "controls/scaleimg.h"
#include "controls/smallcontrols.h"
#include "pages/page.h"
#include "winman/simplecontrols.h"

class myscrnman;

namespace daypartsid {
enum : int32_t { SCHEDULE = 1, LIST = 2, ENABLED = 3, START = 4, END = 5, PREVIEW = 6 };
}

// Slides move on after this long.
constexpr uint32_t DAYPARTSPG_SLIDE_MS = 15000;

class daypartspg : public page {
 public:
  explicit daypartspg(myscrnman* pMan);

  control* GetControl(uint32_t uScreen) override { return uScreen ? nullptr : &m_root; }
  void Tick(uint32_t uCookie) override;
  int OnMessage(uint32_t uSource, control* pSender, int iCode, int iArg1, int iArg2) override;

  static void GetCell(void* pContext, int32_t iRow, uint32_t uColumn, listcell* pOut);
  // -1: the default playlist, else a playlist's index.
  void SelectPlaylist(int32_t iIdx);
  void ShowSlide();

  int32_t GetSelected() const { return m_iSelected; }
  cmnctl::radio& GetSchedule() { return m_schedule; }
  cmnctl::listctl& GetList() { return m_list; }
  cmnctl::txtlabel& GetName() { return m_name; }
  cmnctl::dropradio& GetEnabled() { return m_enabled; }
  timeedit& GetStart() { return m_start; }
  timeedit& GetEnd() { return m_end; }
  controlstack& GetPreview() { return m_preview; }
  clicknet& GetTouchArea() { return m_touch; }
  controlfill& GetPreviewFill() { return m_fill; }
  scaleimg& GetPreviewImage() { return m_image; }

 private:
  void Layout();
  void EndEdits();
  void ShowPreview(bool bShow);

  myscrnman* m_pMan;
  pagestack m_root;
  cmnctl::radio m_schedule;
  cmnctl::listctl m_list;
  cmnctl::txtlabel m_name;
  cmnctl::dropradio m_enabled;
  cmnctl::txtlabel m_from;
  timeedit m_start;
  cmnctl::txtlabel m_to;
  timeedit m_end;
  controlstack m_preview;
  clicknet m_touch;
  controlfill m_fill;
  scaleimg m_image;
  int32_t m_iSelected;
  uint8_t m_bPrefetch;
  uint32_t m_uSlideTime;
};
