// A layer whose children (a badge, a token) a finger moves together, with
// drop boxes: rectangles in the parent's coordinates, each with the snap
// point the layer takes when it settles there. While dragged it reports the
// box under its top-left corner; let go, it settles by its snap mode and
// reports the box chosen. The whole layer is the handle: presses never
// reach its children.
//
// Notifications, UP from the layer, arg1 = id, arg2 = a box or -1:
// DRAG_START, DRAG_MOVE, DROP (the box under the corner), DROP_SNAP (the
// box settled on).
#pragma once

#include <stdint.h>

#include "library.h"
#include "winman/control.h"

struct dropbox {
  rect rc;
  int32_t iSnapX;
  int32_t iSnapY;
};

class drag : public controlstack {
 public:
  // Snap modes on a drop outside every box: 0 stay where dropped and select
  // nothing; 1 as 0, but a drop on a box moves onto its snap point; 2 go
  // back to the box selected before; 3 go home to box 0.
  enum : int32_t { SNAP_NONE = 0, SNAP_BOX = 1, SNAP_BACK = 2, SNAP_HOME = 3 };

  drag(control* pParent, int32_t iId);
  ~drag() override;

  // Box i (a negative index is ignored); an old box there is replaced.
  void SetBox(int32_t i, const rect& r, int32_t iSnapX, int32_t iSnapY);
  void RemoveBox(int32_t i);
  // Selects an existing box, moving onto its snap point with bMove; any
  // other index selects none.
  void Select(int32_t iBox, bool bMove);
  int32_t GetSelected() const { return m_iSelected; }
  void SetSnapMode(int32_t iMode) { m_iSnapMode = iMode; }

  int OnGesture(gestureevent* pEvent) override;
  // The first box (in index order) holding the screen point, or -1.
  int32_t BoxAt(int32_t x, int32_t y) const;

 private:
  const dropbox* Box(int32_t i) const;
  void MoveToBox(int32_t i);

  mutable vppArray<dropbox> m_vpBoxes;
  int32_t m_iSelected;
  int32_t m_iSnapMode;
  int32_t m_iId;
};
