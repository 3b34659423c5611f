// The TGA reader's canvas form: pixels go straight into a gfxdc with raw
// stores (no origin, clip or blending).
#include "images_tga.h"

#include "gfx/gfxdc.h"

namespace {

class canvassink : public tgasink {
 public:
  explicit canvassink(gfxdc& dc) : m_dc(dc) {}
  bool Resize(uint32_t uWidth, uint32_t uHeight) override {
    return m_dc.TryResize(static_cast<int32_t>(uWidth), static_cast<int32_t>(uHeight));
  }
  void Store(int32_t x, int32_t y, uint32_t uArgb) override { m_dc.SetPixel(x, y, uArgb); }

 private:
  gfxdc& m_dc;
};

}  // namespace

namespace tga {

bool Decode(tgareader& rd, gfxdc& canvas, bool bResize, tgadataaccess& source, uint32_t* puWidth,
            uint32_t* puHeight) {
  canvassink sink(canvas);
  return DecodeInto(rd, sink, bResize, source, puWidth, puHeight);
}

}  // namespace tga
