// The base of every edit box. An edit can be shown in more than one place:
// beside itself, mirrors (editproxy) show it elsewhere (inside a panel next
// to the keypad, say) and pass touches on to it. Drawing and touches
// therefore go through DrawEdit and OnEditGesture, which take the place on
// screen (the edit itself or a mirror) as an argument.
#pragma once

#include <stdint.h>

#include <vector>

#include "winman/control.h"

namespace cmnctl {

class screenman;
class editproxy;

class editmirrorable : public control {
 public:
  editmirrorable(screenman* pMan, uint32_t uOrient, control* pParent);
  // Detaches every mirror (last first), then ends any edit of it.
  ~editmirrorable() override;

  // A real change is told to every mirror (EDIT_RECT).
  void SetRect(const rect& r) override;
  void Draw(gfxdc& dc, const rect& rScreen, controlrenderer* pRenderer) override;
  int OnGesture(gestureevent* pEvent) override;

  // Draws the edit at a place: rPlace is the place's screen rect (the
  // canvas's origin is its top-left), pOwner the edit or a mirror.
  virtual void DrawEdit(gfxdc& dc, const rect& rPlace, control* pOwner, screenman* pMan, uint32_t uOrient);
  // A touch at a place whose screen rect is rOwner; nonzero taken.
  virtual int OnEditGesture(gestureevent* pEvent, control* pOwner, const rect& rOwner, screenman* pMan,
                            uint32_t uOrient);

  void AddMirror(editproxy* pMirror);
  void RemoveMirror(editproxy* pMirror);
  // Repaints the edit and every mirror.
  void InvalidateAll();

  screenman* GetScreenMan() const { return m_pMan; }
  uint32_t GetOrientation() const { return m_uOrient; }
  uint32_t GetMirrorCount() const { return static_cast<uint32_t>(m_vMirrors.size()); }

 protected:
  screenman* m_pMan;
  uint32_t m_uOrient;
  std::vector<editproxy*> m_vMirrors;
};

}  // namespace cmnctl
