// The image library for control tests: started over a temporary root with
// test pictures as custom images (category 8). The built-in menu images
// (category 2) are the program's own, the pictures bin/ui carries in its
// resource package, loaded from a resource package of the test's own as the
// program loads them; a test may put a picture of its own in place of one.
// Pictures are given as they must come out of the loader (premultiplied
// ARGB rows, w x h) and stored turned the other way, since the loader turns
// every PNG a quarter.
//
//   uiimages img;
//   img.AddCustom(1, uiimages::Solid(40, 30, 0xFF2060C0));
//   img.AddMenu(13, uiimages::Disc(16, 0xFFFFFFFF));
//   img.Start();                      // everything loads now
//   btn.SetImage(IMGCAT_CUSTOM, 1);
#pragma once

#include <stdint.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/galharness.h"
#include "support/tmproot.h"

struct uipicture {
  uint32_t uW = 0;
  uint32_t uH = 0;
  std::vector<uint32_t> vPixels;  // premultiplied ARGB, rows top to bottom
};

class uiimages {
 public:
  // Over a root of its own, or over the test's root (which must outlive it).
  explicit uiimages(const tmproot* pRoot = nullptr);
  ~uiimages();
  uiimages(const uiimages&) = delete;
  uiimages& operator=(const uiimages&) = delete;

  // Before Start: the picture of custom image i / built-in menu image i
  // (0 to 26) in place of the program's own.
  void AddCustom(uint32_t uIndex, const uipicture& pic);
  void AddMenu(uint32_t uIndex, const uipicture& pic);
  // Writes the package and loads every image.
  void Start();
  // After Start: the custom picture replaced (loaded at once); the caller
  // tells the controls with an IMAGES notification.
  void ReplaceCustom(uint32_t uIndex, const uipicture& pic);

  static uipicture Solid(uint32_t uW, uint32_t uH, uint32_t uArgb);
  // Each pixel from f(x, y) (premultiplied ARGB).
  static uipicture Make(uint32_t uW, uint32_t uH, const std::function<uint32_t(int, int)>& f);
  // A filled disc of the diameter, transparent outside, hard edge.
  static uipicture Disc(uint32_t uDiameter, uint32_t uArgb);

  const tmproot& Root() const { return m_root; }

 private:
  std::string Png(const uipicture& pic);

  galharness m_gal;
  std::unique_ptr<tmproot> m_pOwnRoot;
  const tmproot& m_root;
  std::vector<std::pair<uint32_t, std::string>> m_vMenu;
  bool m_bStarted = false;
};
