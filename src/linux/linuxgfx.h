// The screen: the triple-buffered framebuffer canvas `vLinuxGfx` with its
// pan thread, and the start-up and shut-down of the GPU library and the
// framebuffer.
//
// The device holds three screen-sized buffers one above the other. The
// window manager draws into buffer (shown + 1) mod 3 and flips; the pan
// thread then moves the display to it, so drawing never waits for the
// display and never touches the buffer on show.
#pragma once

#include <semaphore.h>
#include <stdint.h>

#include <atomic>

#include "base/osthread.h"
#include "base/widestr.h"
#include "gfx/gfxfb.h"
#include "linux/fbdev.h"

class linuxgfx : public gfxfb {
 public:
  // Canvas defaults, nothing open; starts the pan thread, which waits for
  // the first post.
  linuxgfx();
  // Neither stops the thread nor closes the device.
  ~linuxgfx() override;

  // Opens, configures and maps the device and attaches the drawing buffer
  // (buffer 1; the pan thread puts buffer 0 on show). False after logging,
  // with nothing left open or mapped.
  bool Open(const widestr& sPath);
  // Unmaps and closes as far as done; the canvas loses its buffer.
  void Close();

  // Copies the drawing buffer into the other two buffers.
  void CopyToBackBuffers() override;
  void BeginFrame(int32_t iUnused) override;
  // Shows the buffer just drawn and moves drawing to the next one.
  void Flip() override;
  bool IsFlipDone() override;

  bool IsOpen() const { return m_bOpen != 0; }
  uint32_t GetShown() const { return m_uShown; }
  uint32_t GetSpan() const { return m_uSpan; }
  uint32_t GetFrameBytes() const { return m_uFrameBytes; }
  uint32_t* GetBuffer(uint32_t i) const { return i < 3 ? m_apBuffers[i] : nullptr; }
  int32_t GetFd() const { return m_iFd; }

 private:
  static int32_t PanThread(void* pArg);

  const fb::fbif* m_pIf;  // the device side the path selected
  int32_t m_iFd;
  uint32_t m_uSpan;
  void* m_pMap;
  uint8_t m_varInfo[fb::VAR_BYTES];
  uint32_t m_uPhys;
  uint32_t* m_apBuffers[3];
  uint32_t m_uShown;
  uint32_t m_uFrameBytes;
  sem_t m_semPan;
  osthread m_thrPan;
  uint8_t m_bOpen;
  // Flips posted and flips the pan thread has shown. A count, not a flag:
  // a pan that finishes just after the next flip was posted must not make
  // that flip look done.
  std::atomic<uint32_t> m_uFlipsPosted;
  std::atomic<uint32_t> m_uFlipsShown;
};

extern linuxgfx vLinuxGfx;

namespace gfx {

// Starts the GPU library and opens the framebuffer; false after logging,
// with everything already made destroyed.
bool Init();
// Waits a bounded time for a pending pan, closes the framebuffer and
// releases the GPU objects. The pan thread is left waiting.
void Shutdown();
// The screen for screen 0 while the device is open; null otherwise.
linuxgfx* GetScreen(int32_t iScreen);

}  // namespace gfx
