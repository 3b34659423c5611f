// A panel is a strip that a screen manager docks along one side of its
// screen: title bars, bottom bars and keypads. The screen manager asks it
// how thick it wants to be for the side's length and gives it the strip;
// what is left over is the client rect the pages use.
#pragma once

#include <stdint.h>

#include "winman/control.h"

namespace cmnctl {

class screenman;

class panel : public controlstack {
 public:
  // Parentless, empty rect, not docked.
  explicit panel(bool bTree);
  // Undocks itself from its screen manager (without OnScreenChanged).
  ~panel() override;

  // While docked, goes through the screen manager so the layout follows.
  void SetVisible(bool bVisible) override;
  // The thickness wanted along the side (logical side code) for a side of
  // that length; probe: only asked, nothing may change. Negative counts
  // as 0.
  virtual int32_t GetThickness(uint32_t uSide, uint32_t uLength, bool bProbe);
  // Docked at a screen manager (old null) or undocked from it (new null).
  virtual void OnScreenChanged(screenman* pOld, screenman* pNew);

  screenman* GetScreenMan() const { return m_pScreenMan; }

 private:
  friend class screenman;
  screenman* m_pScreenMan;
};

}  // namespace cmnctl
