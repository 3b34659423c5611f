// The page model. A page is one screen of the page table: either a class
// derived from `page` that owns a `pagestack` as its root control, or a plain
// control stack presented as a page by `pagedefault`. The page framework
// (pages.h) makes one page current, ticks it through its root and delivers
// page messages to it:
//
//   class mypg : public page {
//    public:
//     explicit mypg(myscrnman* pMan) : m_root(this, 1, false, {0, 0, 1024, 768}) {}
//     control* GetControl(uint32_t uScreen) override { return uScreen ? nullptr : &m_root; }
//     int OnMessage(uint32_t uSource, control* pSender, int iCode, int iArg1, int iArg2) override {
//       if (uSource == 0 && iCode == notifycode::SHOWN) { Fill(); return 1; }  // from the framework
//       if (uSource == 1 && iCode == notifycode::CLICK) return OnClick(iArg1);  // from its controls
//       return 0;
//     }
//    private:
//     pagestack m_root;
//   };
//
// A page message reaches a derived page twice: first with source 0 from the
// framework, then with the stack's cookie as source when the downward
// notification passes its root stack; handlers tell the two apart by source.
#pragma once

#include <stdint.h>

#include "winman/control.h"

struct gestureevent;

class page {
 public:
  page() = default;
  page(const page&) = delete;
  page& operator=(const page&) = delete;
  virtual ~page() {}

  // The page's root control for that screen (screen 0 for every page).
  virtual control* GetControl(uint32_t uScreen) = 0;
  // Once per drawn frame, from the page's stack, with its cookie.
  virtual void Tick(uint32_t uCookie);
  // The last word on a gesture that reached the page's stack; iChildResult
  // is what the stack's controls answered.
  virtual int OnGesture(uint32_t uCookie, int iChildResult, gestureevent* pEvent);
  // uSource 0: a page message of the framework (sender null); otherwise the
  // cookie of the page's stack handing on a notification. Nonzero handled.
  virtual int OnMessage(uint32_t uSource, control* pSender, int iCode, int iArg1, int iArg2);
  // The page stops being the one on show: another page takes the display,
  // or the screen saver or the sleep screen covers it.
  virtual void OnLeave() {}
};

// The root control of a page derived from `page`: ticks, gestures and
// notifications that reach it go to its owner.
class pagestack : public controlstack {
 public:
  pagestack(page* pOwner, uint32_t uCookie, bool bTree, const rect& r);

  void Tick() override;
  // A press on a hidden stack is not taken and the owner is not asked.
  int OnGesture(gestureevent* pEvent) override;
  int OnNotify(control* pSender, int iCode, int iArg1, int iArg2) override;

  page* GetOwner() const { return m_pOwner; }
  uint32_t GetCookie() const { return m_uCookie; }

 private:
  page* m_pOwner;
  uint32_t m_uCookie;
};

// A plain control stack presented as a page; it owns the stack. Page
// messages reach the stack only through the downward notification.
class pagedefault : public page {
 public:
  explicit pagedefault(controlstack* pScreen);
  ~pagedefault() override;

  control* GetControl(uint32_t uScreen) override;

  controlstack* GetScreen() const { return m_pScreen; }

 private:
  controlstack* m_pScreen;
};
