// The retained tree every screen is made of. A `control` is a rect relative
// to its logical parent, a visibility flag and a stacking order (z), with
// virtual operations to draw, tick, take a touch and take a notification.
// `controlstack` is the one container: it holds its children, and the
// dependants of its plain children (controls created with a plain control
// as parent), in arrays, without owning them.
//
// Setters only store: the render pass compares every control with what it
// last drew into the buffer at hand and repaints what differs, so a control
// whose look changes without a change of rect, z or visibility calls
// Invalidate. Controls are created with their parent and live as long as
// their owner (members, or made with new and deleted by the owner); a stack
// never deletes its entries, and destroying a control removes it and its
// dependants from its stack.
//
// Writing a control: derive from `control` (or `controlstack` for a
// composite), pass true for draws when it paints, override Draw to paint in
// its own coordinates (0,0 its top-left; the canvas is already clipped to
// the part that must be repainted), OnGesture to take touches (gesture.h)
// and OnNotify to handle codes (notifycode.h), returning nonzero when
// handled. Report to whoever cares with
//   Notify(this, notifydir::UP, this, notifycode::CLICK, m_iId, 0);
// Everything runs on the main thread; nothing is locked.
#pragma once

#include <stdint.h>

#include "gfx/rectrgn.h"
#include "winman/rect.h"

class gfxdc;
class controlstack;
class controlrenderer;
class controlrendereractual;
class controlset;
struct gestureevent;

// The direction of control::Notify.
namespace notifydir {
enum : int {
  DOWN = 0,  // the target and, when it is a stack, its entries depth first
  SELF = 1,  // the target only
  UP = 2,    // the target, then its logical parents until one returns nonzero
};
}  // namespace notifydir

// What a control looked like when last drawn into one of the three buffers.
struct controldrawn {
  uint8_t m_bVisible;  // itself and its whole parent chain
  uint8_t m_bDirty;    // it or its parent's record was dirty when collected
  int32_t m_iZ;        // absolute z used for that drawing
  rect m_rc;           // screen rect used for that drawing
};

class control {
 public:
  // Adds the new control to parent (a stack, or a plain control whose
  // stack then holds it as a dependant); a null parent leaves it detached.
  // It starts at {0, 0, 0, 0}, visible, z 0, not dirty; its first frames
  // still paint it because its records hold an empty rect.
  explicit control(control* pParent, bool bDraws = false);
  control(const control&) = delete;
  control& operator=(const control&) = delete;
  // Asks its parent to remove it (with its dependants).
  virtual ~control();

  virtual void SetRect(const rect& r);
  virtual void SetPos(int32_t x, int32_t y);
  virtual void SetZ(int32_t iZ);
  virtual void SetVisible(bool bVisible);
  // Once per drawn frame, before the frame is collected; hidden controls
  // are ticked too.
  virtual void Tick();
  // Paints the control. The canvas's origin is the control's top-left on the
  // screen, its clip the part of the repaint area inside the control; rScreen
  // is the control's screen rect.
  virtual void Draw(gfxdc& dc, const rect& rScreen, controlrenderer* pRenderer);
  // Offered a press (PRESS) under the finger, top-most first: nonzero takes
  // it. The taker ORs gestureflag bits into the event's flags and then gets
  // every later event of that touch. A taker answers MOVE (and DRAGSTART
  // when it asked for drags) with nonzero unless it means to end the
  // gesture: refusing a MOVE ends the touch without TAP or RELEASE.
  virtual int OnGesture(gestureevent* pEvent);
  // Nonzero when handled; that ends an UP walk. Unknown codes return 0. A
  // handler may delete the sender (the walk does not come back to it), but
  // a control that deletes itself must return nonzero.
  virtual int OnNotify(control* pSender, int iCode, int iArg1, int iArg2);
  // Render pass: brings the record of buffer b up to date and adds the
  // area that must be repainted to the region (controlrenderer.h).
  virtual void CollectDirty(rectrgn& rgn, uint32_t uBuffer, controlrenderer* pRenderer, bool bOwnZ,
                            bool bRecordOnly);
  // A plain control forwards these to its own parent, so its dependants
  // land in the nearest stack; without a parent AddChild detaches the child.
  virtual void AddChild(control* pChild);
  virtual void RemoveChild(control* pChild);
  virtual void MoveChild(control* pChild, controlstack* pTo);
  // Widens out[b] by the rect drawn in each buffer b whose record is visible.
  virtual void AddDrawnArea(rect arcOut[3]);
  // selfOnly: the control itself when it is a stack, else null. Otherwise
  // the nearest stack at or above it.
  virtual controlstack* GetContainer(bool bSelfOnly);

  // Repaint request: the control is repainted in each of the three buffers.
  void Invalidate() { m_bDirty = 1; }
  // Re-parents the control with its dependants (null detaches).
  void SetParent(control* pNewParent);
  // Delivers a notification at once: the target's OnNotify first, then
  // by direction (notifydir). There is no queue.
  static void Notify(control* pTarget, int iDir, control* pSender, int iCode, int iArg1, int iArg2);
  // Screen <-> this control's own coordinates.
  void ScreenToLocal(int& x, int& y) const;
  void LocalToScreen(int& x, int& y) const;
  // out := in moved by the positions of ctl and all its ancestors (null ctl:
  // in itself). With a control's parent and its rect: its screen rect.
  static void LocalToScreenRect(rect* pOut, const control* pCtl, const rect* pIn);
  static void ScreenToLocalRect(rect* pOut, const control* pCtl, const rect* pIn);
  // The control's rect on the screen, from current positions.
  rect GetScreenRect() const;

  const rect& GetRect() const { return m_rc; }
  control* GetParent() const { return m_pParent; }
  bool IsVisible() const { return m_bVisible != 0; }
  int32_t GetZ() const { return m_iZ; }
  bool IsDirty() const { return m_bDirty != 0; }
  bool Draws() const { return m_bDraws != 0; }
  const controldrawn& GetDrawn(uint32_t uBuffer) const { return m_aDrawn[uBuffer % 3]; }

 protected:
  uint8_t m_bDraws;
  uint8_t m_bReorder;
  control* m_pParent;
  uint8_t m_bVisible;
  uint8_t m_bDirty;
  uint8_t m_bDropping;  // set only while its stack drops it from the drawing order
  int32_t m_iZ;
  rect m_rc;
  controldrawn m_aDrawn[3];

 private:
  friend class controlstack;
  friend class controlrendereractual;
};

class controlstack : public control {
 public:
  // Tree mode draws and hit-tests entries in logical-tree order (each
  // control followed by its dependants, z not summed from the parent);
  // flat mode keeps one z order over all entries.
  controlstack(control* pParent, bool bTree, const rect& r);
  // Detaches every entry (they survive, parent null), then leaves its own
  // parent.
  ~controlstack() override;

  void Tick() override;
  void Draw(gfxdc& dc, const rect& rScreen, controlrenderer* pRenderer) override;
  int OnGesture(gestureevent* pEvent) override;
  void CollectDirty(rectrgn& rgn, uint32_t uBuffer, controlrenderer* pRenderer, bool bOwnZ,
                    bool bRecordOnly) override;
  void AddChild(control* pChild) override;
  void RemoveChild(control* pChild) override;
  void MoveChild(control* pChild, controlstack* pTo) override;
  void AddDrawnArea(rect arcOut[3]) override;
  controlstack* GetContainer(bool bSelfOnly) override;
  // Marks the child and, recursively, its dependants standing after it.
  virtual void MarkRemoval(control* pChild, int iFrom);
  // Tree-mode press routing among the entries whose parent is pParent:
  // their dependants are offered the press before them.
  virtual int RouteGesture(gestureevent* pEvent, control* pParent);

  // control::Notify on every entry in insertion order.
  void NotifyChildren(int iDir, control* pSender, int iCode, int iArg1, int iArg2);
  // Idle counters of this stack and every stack below it back to 0.
  void ResetIdle();

  int32_t GetCount() const { return m_iCount; }
  control* GetChild(int32_t i) const { return m_apChildren[i]; }
  // Entries sorted by absolute z (lowest first) as of the last frame.
  control* GetOrdered(int32_t i) const { return m_apOrder[i]; }
  int32_t GetIdle() const { return m_iIdle; }
  bool IsTree() const { return m_bTree != 0; }
  uint32_t GetCapacity() const { return m_uCapacity; }

 protected:
  control** m_apChildren;
  control** m_apOrder;
  int32_t* m_aiScratch;
  int32_t m_iCount;
  uint32_t m_uCapacity;
  int32_t m_iIdle;
  uint8_t m_bTree;
  rect m_arcDirty[3];

 private:
  friend class controlrendereractual;
  void Grow();
  void ClearMarks();
  // Drops the marked entries among the first iOld, compacting the rest in
  // order; the drawing order keeps its own order without them, and entries
  // appended since (beyond iOld) stay last.
  void DropMarked(int32_t iOld);
  void SortByZ(uint32_t uBuffer);
  bool HitTestable(const control* pEntry) const;
  int OfferPress(gestureevent* pEvent, control* pEntry);
};
