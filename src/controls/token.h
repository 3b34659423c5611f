// A small picture built from up to four library images, two of them
// recoloured by tint colours, with an optional text on top: layer 0 the
// shape (it fixes the token's size), layer 1 a second shape over it, layer
// 3 a frame at an offset and layer 2 the picture stretched into that frame.
// Layers 0, 1 and 3 are masks: only their alpha survives, coloured by a
// tint. The composition is made once into a canvas whenever a layer, a tint
// or an image reload changes it; drawing only blits it.
#pragma once

#include <stdint.h>

#include "cmnctl/txtctl.h"
#include "gfx/gfxdc.h"

class token : public cmnctl::txtctl {
 public:
  explicit token(control* pParent);
  ~token() override;

  void SetLayer0(uint32_t uSet, int32_t iIndex);
  void SetLayer1(uint32_t uSet, int32_t iIndex);
  void SetLayer2(uint32_t uSet, int32_t iIndex);
  void SetLayer3(uint32_t uSet, int32_t iIndex, int32_t dx, int32_t dy);
  // Layer 0 and the frame / layer 1.
  void SetTint0(uint32_t uArgb);
  void SetTint1(uint32_t uArgb);
  // Takes effect at the next drawing.
  void SetTextColour(uint32_t uArgb) { m_uTextColour = uArgb; }
  void SetTextFlags(uint32_t uFlags) { m_uTextFlags = uFlags; }

  void Draw(gfxdc& dc, const rect& rScreen, controlrenderer* pRenderer) override;
  int OnNotify(control* pSender, int iCode, int iArg1, int iArg2) override;

  const gfxdc& GetComposite() const { return m_aCanvas[COMPOSITE]; }

 private:
  enum : uint32_t { LAYERS = 4, COMPOSITE = 4 };
  // Reloads the layers whose category shares a bit with the mask and
  // composes again when one was loaded.
  void Rebuild(uint32_t uMask);
  void Tint(uint32_t uLayer, uint32_t uArgb);
  void Compose();

  gfxdc m_aCanvas[LAYERS + 1];
  uint32_t m_auSet[LAYERS];
  int32_t m_aiIndex[LAYERS];
  uint32_t m_uTint0;
  uint32_t m_uTint1;
  uint32_t m_uTextColour;
  int32_t m_iDx;
  int32_t m_iDy;
  uint32_t m_uTextFlags;
};
