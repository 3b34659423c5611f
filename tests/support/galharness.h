// Starts the software GPU library for one test as gfx::Init would, without
// a framebuffer: the OS, HAL and 2D engine objects the GPU canvases use
// (vOs, vHal, v2D), with the library's test state reset. Destroys them at
// the end of the scope.
#pragma once

class galharness {
 public:
  galharness();
  ~galharness();
  galharness(const galharness&) = delete;
  galharness& operator=(const galharness&) = delete;

  bool IsValid() const { return m_bValid; }

 private:
  bool m_bValid;
};
