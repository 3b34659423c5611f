// An image of the image library (or any canvas handed in) drawn at a float
// scale, either in a rect set from outside or placed by one of nine anchor
// points at a point, with a global alpha. It follows image reloads itself.
// `scalebtn` adds presses: only nearly opaque pixels of its image take them,
// and it reports taps and holds to its parent with its id.
#pragma once

#include <stdint.h>

#include "winman/control.h"

class gfxdc;

// The screen's longer side: a placed image is enlarged at most to this
// extent in either direction (an image already larger is not enlarged).
constexpr uint32_t SCALEIMG_MAX_EXTENT = 1024;

class scaleimg : public control {
 public:
  scaleimg(control* pParent, bool bDraws);

  // The library image of (set, index); a missing one is the placeholder.
  void SetImage(uint32_t uSet, int32_t iIndex);
  // A canvas of the caller's (set 0): it stays through every reload.
  void SetCanvas(gfxdc* pImage);
  // The image's anchor point on (x, y) of the parent, sized image x scale,
  // the scale lowered where it would enlarge the image beyond
  // SCALEIMG_MAX_EXTENT.
  void Place(int32_t iAnchor, int32_t x, int32_t y, float fScale);
  void SetAlpha(uint8_t uAlpha);

  // Both turn anchor placement off.
  void SetRect(const rect& r) override;
  void SetPos(int32_t x, int32_t y) override;
  void Draw(gfxdc& dc, const rect& rScreen, controlrenderer* pRenderer) override;
  // IMAGES with a mask sharing a bit with the set fetches the image again.
  int OnNotify(control* pSender, int iCode, int iArg1, int iArg2) override;

  gfxdc* GetImage() const { return m_pImage; }
  uint32_t GetSet() const { return m_uSet; }
  int32_t GetIndex() const { return m_iIndex; }
  uint8_t GetAlpha() const { return m_uAlpha; }
  bool IsPlaced() const { return m_bPlaced != 0; }

 protected:
  // Sets the rect from the anchor placement when it is on and there is an
  // image.
  void Replace();

  uint8_t m_bPlaced;
  uint8_t m_uAlpha;
  int32_t m_iAnchor;
  int32_t m_iAnchorX;
  int32_t m_iAnchorY;
  float m_fScale;
  gfxdc* m_pImage;
  int32_t m_iIndex;
  uint32_t m_uSet;
};

// Modes: 0 tap button (CLICK id,0 for a tap, CLICK id,1 when held), 1 hold
// button (HOLD, CLICK id,1, later RELEASE; taps send nothing), 2 both (CLICK
// for a tap; HOLD, CLICK id,1, RELEASE for a hold). Other modes take presses
// and send nothing.
class scalebtn : public scaleimg {
 public:
  scalebtn(control* pParent, int32_t iMode, int32_t iId, bool bDraws);

  int OnGesture(gestureevent* pEvent) override;

  int32_t GetId() const { return m_iId; }
  int32_t GetMode() const { return m_iMode; }

  // Presses count where the image's alpha is at least this.
  static constexpr uint32_t PRESS_ALPHA = 224;

 private:
  int32_t m_iId;
  int32_t m_iMode;
};
