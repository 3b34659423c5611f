// The render pass. The screen has three buffers and each frame is drawn
// into the one shown three frames ago, so the pass repaints in that buffer
// exactly the area whose content differs from what it holds: every control
// keeps one record per buffer of how it was last drawn there (controldrawn),
// collection compares the tree with the records of the buffer at hand and
// builds one dirty region, and drawing paints the controls that meet the
// region, each clipped to it.
//
// Renderers carry the region, the canvas and the buffer index down the
// nesting of stacks: one `controlrendereractual` per depth, created on first
// use and kept, serves every stack of that depth. `controlset` heads one
// screen and holds its root. After warm-up a pass allocates nothing.
#pragma once

#include <stdint.h>

#include "gfx/gfxdc.h"
#include "gfx/rectrgn.h"
#include "winman/rect.h"

class control;
class controlstack;

class controlrenderer {
 public:
  controlrenderer();
  controlrenderer(const controlrenderer&) = delete;
  controlrenderer& operator=(const controlrenderer&) = delete;
  // Deletes the nested renderer.
  virtual ~controlrenderer();
  // Per-level walks (controlrendereractual).
  virtual void Collect(rectrgn* pParentRgn, controlstack* pStack, uint32_t uBuffer, const rect* pOldStackRect) = 0;
  virtual void Draw(rectrgn* pRgn, gfxdc* pCanvas, controlstack* pStack, uint32_t uBuffer) = 0;

  // The nested renderer collects the stack's entries into this renderer's
  // region; pOldStackRect is the stack's record rect before this pass.
  void CollectChildren(controlstack* pStack, const rect* pOldStackRect);
  // The nested renderer draws the stack's entries with this renderer's
  // region, canvas and buffer.
  void DrawChildren(controlstack* pStack);

  uint32_t GetBuffer() const { return m_uBuffer; }

 protected:
  controlrenderer* Nested();

  controlrenderer* m_pNested;
  gfxdc* m_pCanvas;
  uint32_t m_uBuffer;
  rectrgn* m_pRegion;
};

class controlrendereractual : public controlrenderer {
 public:
  controlrendereractual();
  void Collect(rectrgn* pParentRgn, controlstack* pStack, uint32_t uBuffer, const rect* pOldStackRect) override;
  void Draw(rectrgn* pRgn, gfxdc* pCanvas, controlstack* pStack, uint32_t uBuffer) override;

 private:
  void DrawEntry(rectrgn* pRgn, gfxdc* pCanvas, control* pEntry, uint32_t uBuffer);
  void DrawTree(rectrgn* pRgn, gfxdc* pCanvas, controlstack* pStack, control* pParent, uint32_t uBuffer);

  rectrgn m_rgnClip;
  rectrgn m_rgnScratch;
  gfxdc m_dc;
};

class controlset : public controlrenderer {
 public:
  controlset();
  ~controlset() override;
  void Collect(rectrgn*, controlstack*, uint32_t, const rect*) override {}
  void Draw(rectrgn*, gfxdc*, controlstack*, uint32_t) override {}

  // One pass into the next buffer (1, 2, 0, 1, ...): ticks the root, then
  // collects and draws. pExtra is an area to repaint besides; may be null.
  void Render(gfxdc* pCanvas, const rectrgn* pExtra);
  // Makes root (a stack) the tree of this screen: its idle counters are
  // reset and it is marked dirty, so it is painted in full in all buffers.
  void SetRoot(control* pRoot);
  control* GetRoot() const { return m_pRoot; }
  // A PRESS to the root (offered with the root as target), every other
  // event to the event's target; 0 without either.
  int DeliverGesture(struct gestureevent* pEvent);
  // The root leaves this screen when it is destroyed.
  void ForgetControl(const control* pCtl);
  // The area the last pass repainted (kept for tests and benchmarks; the
  // pass itself empties its working region).
  const rectrgn& GetLastRegion() const { return m_rgnLast; }

 private:
  control* m_pRoot;
  rectrgn m_rgnDirty;
  rectrgn m_rgnLast;
};
