// The software update pages. The update page names a package on the stick,
// shows what it contains and whether it fits this machine, starts the
// update in the system manager and shows the progress it reports; the back
// button is held while an update runs. The list page offers the packages
// of the stick's root when there are several.
#pragma once

#include <stdint.h>

#include <vector>

#include "base/widestr.h"
#include "cmnctl/menubtn.h"
#include "cmnctl/txtlabel.h"
#include "pages/treelayout.h"
#include "winman/control.h"
#include "winman/simplecontrols.h"

class myscrnman;

constexpr uint32_t SWUPDATE_LINES = 20;
constexpr int32_t SWUPDATE_START_ID = 100;

class swupdatepg : public controlstack {
 public:
  explicit swupdatepg(myscrnman* pMan);
  ~swupdatepg() override;

  // Ignored once the system manager has accepted a start.
  void SetFile(const widestr& sFile);
  const widestr& GetFile() const { return m_sFile; }

  void Tick() override;
  int OnNotify(control* pSender, int iCode, int iArg1, int iArg2) override;

  static void OnPackageInfo(void* pPage, uint8_t uStatus, uint32_t uWillUpdate, uint32_t uCanUpdate,
                            const wchar_t* pszName, uint32_t uIncompatible);
  static void OnStarted(void* pPage, uint8_t uStatus, uint32_t uValue);
  static void OnStatus(void* pPage, uint32_t uValue, uint16_t uCode, const wchar_t* pszText, uint16_t uProgress);

  cmnctl::menubtn& GetStart() { return m_start; }
  const cmnctl::txtlabel& GetLine(uint32_t k) const { return *m_apLines[k]; }
  const cmnctl::txtlabel& GetStatus() const { return m_status; }
  const controlfill& GetBar() const { return m_bar; }
  bool IsRunning() const { return m_bRunning != 0; }

 private:
  widestr PackagePath() const;
  void AddLine(uint32_t& k, const widestr& s, uint32_t uColour);
  void AddComponents(uint32_t& k, uint32_t uFlags, bool bKernel);

  myscrnman* m_pMan;
  cmnctl::txtlabel m_file;
  cmnctl::menubtn m_start;
  cmnctl::txtlabel m_warning;
  cmnctl::txtlabel m_status;
  controlfill m_frame;
  controlfill m_bar;
  cmnctl::txtlabel* m_apLines[SWUPDATE_LINES];
  widestr m_sFile;
  uint8_t m_bRunning;
  uint8_t m_bStarted;
};

class swupdatelistpg : public treelayout {
 public:
  swupdatelistpg(myscrnman* pMan, swupdatepg* pUpdate);
  ~swupdatelistpg() override;

  void Tick(uint32_t uCookie) override;
  int OnMessage(uint32_t uSource, control* pSender, int iCode, int iArg1, int iArg2) override;
  int32_t BuildRow(uint32_t uOrient, uint32_t uRow, int32_t x, int32_t y, int32_t iWidth) override;

  uint32_t GetButtonCount() const { return static_cast<uint32_t>(m_vpButtons.size()); }
  cmnctl::menubtn& GetButton(uint32_t k) { return *m_vpButtons[k]; }

 private:
  void Populate();

  swupdatepg* m_pUpdate;
  std::vector<cmnctl::menubtn*> m_vpButtons;
};
