// An image-area selector: a set of areas, each a display image and a hit
// image; the selected area's display image is drawn scaled and centred, and
// a finger on an area's hit image (where it is nearly opaque) selects it.
// Letting go reports CLICK with arg2 = new area | previous area << 16.
#pragma once

#include <stdint.h>

#include "winman/control.h"

class areactl : public control {
 public:
  areactl(control* pParent, uint32_t uAreaCnt, int32_t iId);
  ~areactl() override;

  void SetArea(uint32_t uArea, uint32_t uDispSet, int32_t iDispIndex, uint32_t uHitSet, int32_t iHitIndex);
  void SetScale(float fScale);
  void Select(uint32_t uArea);
  uint32_t GetSelected() const { return m_uSelected; }
  // The first area whose hit image is nearly opaque at the screen point,
  // or -1.
  int32_t AreaAt(int32_t x, int32_t y) const;

  // Centres the control on the point.
  void SetPos(int32_t x, int32_t y) override;
  void Draw(gfxdc& dc, const rect& rScreen, controlrenderer* pRenderer) override;
  int OnGesture(gestureevent* pEvent) override;

 private:
  struct area {
    uint32_t uDispSet;
    int32_t iDispIndex;
    uint32_t uHitSet;
    int32_t iHitIndex;
  };
  void Resize();

  uint32_t m_uAreaCnt;
  area* m_pAreas;
  float m_fScale;
  uint32_t m_uSelected;
  uint32_t m_uPressSelected;
  int32_t m_iId;
};
