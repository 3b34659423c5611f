// The base of the list-style settings pages: a titled, scrollable list of
// labelled rows in up to three levels (a hierarchical layout over a
// constant row table), each row followed by the controls that edit its
// value. The subclass creates and places a row's controls in the row host
// when the layout asks (BuildRow), so they scroll with the labels. Every
// such page sets its title and starts from the top when shown, lays its
// rows out again when the layout's geometry changes, and goes back along
// the navigation trail when a crumb is tapped.
//
//   const hieritem ROWS[] = {{0, 1, 215}, {1, 2, 213}, ...};
//   class mypg : public treelayout {
//     mypg(myscrnman* pMan) : treelayout(pMan, 215, 2, ROWS), m_btn(pMan, o, GetRowHost(), 1) {}
//     int32_t BuildRow(uint32_t uOrient, uint32_t uRow, int32_t x, int32_t y, int32_t iWidth) override;
//   };
#pragma once

#include <stdint.h>

#include "cmnctl/hierlayout.h"
#include "pages/page.h"
#include "winman/simplecontrols.h"

class myscrnman;

constexpr int32_t TREELAYOUT_ID = 0xF000;

class treelayout : public page {
 public:
  treelayout(myscrnman* pMan, uint32_t uTitle, uint32_t uRowCount, const hieritem* pRows);
  ~treelayout() override;

  control* GetControl(uint32_t uScreen) override;
  // Source 0: SHOWN sets the title, scrolls to the top and lays out. From
  // the root stack: BACK goes to that trail level, LAYOUT_CHANGED of this
  // page's layout lays out again.
  int OnMessage(uint32_t uSource, control* pSender, int iCode, int iArg1, int iArg2) override;
  // Creates or places the row's controls with their logical top-left at
  // (x, y) within iWidth and returns the height they take; negative: the
  // row shows nothing.
  virtual int32_t BuildRow(uint32_t uOrient, uint32_t uRow, int32_t x, int32_t y, int32_t iWidth);

  // Every row placed again from the top.
  void Relayout();

  pagestack& GetRoot() { return m_root; }
  control* GetRowHost() { return &m_rows; }
  cmnctl::hierlayout& GetLayout() { return m_layout; }

 protected:
  myscrnman* m_pMan;

 private:
  static int32_t OnItem(void* pContext, uint32_t uOrient, uint32_t uId, int32_t x, int32_t y, int32_t iWidth);

  pagestack m_root;
  controlgroup m_rows;
  cmnctl::hierlayout m_layout;
  uint32_t m_uTitle;
};
