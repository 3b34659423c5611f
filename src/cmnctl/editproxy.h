// A mirror of an edit: shows its target somewhere else and passes touches
// on to it. Both sides hold plain pointers and detach each other when one
// is destroyed. A mirror hears MIRROR_ATTACH, MIRROR_DETACH and EDIT_RECT
// (the target moved), each sent UP from the mirror itself.
#pragma once

#include <stdint.h>

#include "winman/control.h"

namespace cmnctl {

class screenman;
class editmirrorable;

class editproxy : public control {
 public:
  editproxy(screenman* pMan, uint32_t uOrient, control* pParent);
  ~editproxy() override;

  // Leaves the current target's mirrors and joins the new one's (null:
  // detached).
  void SetTarget(editmirrorable* pEdit);
  editmirrorable* GetTarget() const { return m_pTarget; }

  void Draw(gfxdc& dc, const rect& rScreen, controlrenderer* pRenderer) override;
  int OnGesture(gestureevent* pEvent) override;

 private:
  friend class editmirrorable;
  editmirrorable* m_pTarget;
  screenman* m_pMan;
  uint32_t m_uOrient;
};

}  // namespace cmnctl
