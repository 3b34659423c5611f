/*
 * Runs a triple-buffered framebuffer: it opens and maps the device, gives the canvas one of three
 * buffers to draw in and moves the display among them from a second thread. gfx::Init makes the
 * GPU library objects and then opens the device named by the "fb" setting; gfx::Shutdown undoes
 * this in reverse. Flip writes the new vertical offset into m_varInfo, raises the posted count and
 * posts the semaphore; PanThread wakes, pans and stores the count it read as shown. Drawing stays
 * one buffer ahead of m_uShown, and the pixel pointer and GPU address must move together.
 */
#include "linux/linuxgfx.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/mman.h>
#include <syslog.h>
#include <unistd.h>

#include "base/utf8str.h"
#include "linux/galsim.h"
#include "linux/linuxsyscfg.h"

linuxgfx vLinuxGfx;

namespace {

// How long gfx::Shutdown lets a pending pan finish, in 1 ms steps.
constexpr uint32_t PAN_WAIT_STEPS = 500;

}  // namespace

linuxgfx::linuxgfx()
    : m_pIf(&fb::DeviceIf()),
      m_iFd(-1),
      m_uSpan(0),
      m_pMap(MAP_FAILED),
      m_varInfo{},
      m_uPhys(0),
      m_apBuffers{nullptr, nullptr, nullptr},
      m_uShown(0),
      m_uFrameBytes(0),
      m_bOpen(0),
      m_uFlipsPosted(0),
      m_uFlipsShown(0) {
  // The semaphore must exist before the thread starts, because PanThread waits on it at once. Its
  // count of 0 holds the thread back until Open posts.
  sem_init(&m_semPan, 0, 0);
  m_thrPan.Start(PanThread, this, nullptr);
}

// The pan thread may still wait on the semaphore: it is not destroyed.
linuxgfx::~linuxgfx() {}

bool linuxgfx::Open(const widestr& sPath) {
  utf8str sNarrow(sPath.c_str());
  m_pIf = &fb::SelectIf(sNarrow.c_str());
  m_iFd = m_pIf->pfnOpen(sNarrow.c_str());
  if (m_iFd < 0) {
    syslog(LOG_CRIT, "linuxgfx: Couldn't open %ls\n", sPath.c_str());
    return false;
  }
  syslog(LOG_INFO, "linuxgfx(%d): Opened %ls\n", m_iFd, sPath.c_str());

  const fb::fixlayout lay = fb::NativeFixLayout();
  uint8_t fix[fb::FIX_MAX_BYTES] = {};
  if (m_pIf->pfnIoctl(m_iFd, fb::FBIOGET_FSCREENINFO, fix) < 0) {
    syslog(LOG_CRIT, "linuxgfx(%d): %m getting fixed info 1\n", m_iFd);
    Close();
    return false;
  }
  if (m_pIf->pfnIoctl(m_iFd, fb::FBIOGET_VSCREENINFO, m_varInfo) < 0) {
    syslog(LOG_CRIT, "linuxgfx(%d): %m getting variable info 1\n", m_iFd);
    Close();
    return false;
  }
  uint32_t uPanStep = fb::GetU16(fix, lay.uYPanStep);
  if (uPanStep == 0) {
    syslog(LOG_CRIT, "linuxgfx(%d): Frame buffer does not support vertical pan\n", m_iFd);
    Close();
    return false;
  }
  uint32_t uYres = fb::GetU32(m_varInfo, fb::VAR_YRES);
  // Rounds the visible height up to a multiple of the pan step, so each buffer starts at an offset
  // the device can pan to: 600 lines with a step of 16 give 16 * (615 / 16) = 608.
  m_uSpan = uPanStep * ((uYres + uPanStep - 1) / uPanStep);
  fb::PutU32(m_varInfo, fb::VAR_BITS_PER_PIXEL, 32);
  fb::PutU32(m_varInfo, fb::VAR_YOFFSET, m_uSpan);
  fb::PutU32(m_varInfo, fb::VAR_YRES_VIRTUAL, 3 * m_uSpan);
  if (m_pIf->pfnIoctl(m_iFd, fb::FBIOPUT_VSCREENINFO, m_varInfo) < 0) {
    syslog(LOG_CRIT, "linuxgfx(%d): %m setting variable info\n", m_iFd);
    Close();
    return false;
  }
  // The device's answer is what counts.
  if (m_pIf->pfnIoctl(m_iFd, fb::FBIOGET_FSCREENINFO, fix) < 0) {
    syslog(LOG_CRIT, "linuxgfx(%d): %m getting fixed info 2\n", m_iFd);
    Close();
    return false;
  }
  if (m_pIf->pfnIoctl(m_iFd, fb::FBIOGET_VSCREENINFO, m_varInfo) < 0) {
    syslog(LOG_CRIT, "linuxgfx(%d): %m getting variable info 2\n", m_iFd);
    Close();
    return false;
  }
  // A device that answers with more visible lines than the span it was
  // given cannot hold three frames of that height either.
  if (fb::GetU32(m_varInfo, fb::VAR_YRES_VIRTUAL) < 3 * m_uSpan || fb::GetU32(m_varInfo, fb::VAR_YRES) > m_uSpan) {
    syslog(LOG_CRIT, "linuxgfx(%d): Cannot multi buffer\n", m_iFd);
    Close();
    return false;
  }
  if (fb::GetU32(m_varInfo, fb::VAR_BITS_PER_PIXEL) != 32) {
    syslog(LOG_CRIT, "linuxgfx(%d): Wrong depth\n", m_iFd);
    Close();
    return false;
  }

  uint32_t uXres = fb::GetU32(m_varInfo, fb::VAR_XRES);
  uYres = fb::GetU32(m_varInfo, fb::VAR_YRES);
  uint32_t uLineLength = fb::GetU32(fix, lay.uLineLength);
  m_uPhys = static_cast<uint32_t>(fb::GetLong(fix, lay.uSmemStart, lay.uLongBytes));
  uint64_t uFrameBytes = static_cast<uint64_t>(m_uSpan) * uLineLength;
  m_uFrameBytes = static_cast<uint32_t>(uFrameBytes);
  syslog(LOG_INFO, "linuxgfx(%d): Frame buffer resolution= %u,%u (%u,%u)\n", m_iFd, uXres, uYres,
         fb::GetU32(m_varInfo, fb::VAR_XRES_VIRTUAL), fb::GetU32(m_varInfo, fb::VAR_YRES_VIRTUAL));
  syslog(LOG_INFO, "linuxgfx(%d): Buffer span =%d\n", m_iFd, static_cast<int>(m_uSpan));
  syslog(LOG_INFO, "linuxgfx(%d): line length=%u\n", m_iFd, uLineLength);
  syslog(LOG_INFO, "linuxgfx(%d): Frame buffer phy=%08X\n", m_iFd, m_uPhys);

  // Three buffers must fit the 32-bit address space the GPU sees.
  uint32_t uMapBytes = 3 * m_uFrameBytes;
  // Rejects an empty frame, three frames that exceed 32 bits and a line too short for 4-byte
  // pixels. The test uses the 64-bit product, as m_uFrameBytes may already be cut. No map is made
  // then, and EINVAL gives the %m below its text.
  if (uFrameBytes == 0 || uFrameBytes > UINT32_MAX / 3 || uLineLength < 4 * uXres) {
    errno = EINVAL;
  } else {
    m_pMap = m_pIf->pfnMap(m_iFd, uMapBytes);
  }
  if (m_pMap == MAP_FAILED) {
    syslog(LOG_CRIT, "linuxgfx(%d): %m mapping framebuffer mmap(%08X,%u,%u,%u,%d,%u)\n", m_iFd, 0u, uMapBytes, 3u,
           1u, m_iFd, 0u);
    Close();
    return false;
  }
  // The software GPU reaches the buffers through the mapping.
  galsim::MapMemory(m_uPhys, m_pMap, uMapBytes);

  uint8_t alpha[fb::LOCALPHA_BYTES] = {};
  fb::PutU32(alpha, 0, 1);  // enable
  fb::PutU32(alpha, 4, 1);  // alpha in pixel
  if (m_pIf->pfnIoctl(m_iFd, fb::MXCFB_SET_LOC_ALPHA, alpha) < 0)
    syslog(LOG_ERR, "linuxgfx(%d): %m enabling local alpha\n", m_iFd);

  printf("Buffers");
  for (uint32_t i = 0; i < 3; ++i) {
    uintptr_t uAddr = (reinterpret_cast<uintptr_t>(m_pMap) + static_cast<uintptr_t>(i) * m_uSpan * uLineLength) &
                      ~static_cast<uintptr_t>(3);
    m_apBuffers[i] = reinterpret_cast<uint32_t*>(uAddr);
    printf(" %08X", static_cast<unsigned>(uAddr));
  }
  printf("\r\n");
  fflush(stdout);

  // The pan thread reads m_varInfo, so the offset goes in before the post. The count goes up
  // first, so IsFlipDone is false until this first pan has run.
  fb::PutU32(m_varInfo, fb::VAR_YOFFSET, 0);
  m_uFlipsPosted.fetch_add(1);
  sem_post(&m_semPan);
  m_uShown = 0;

  AttachBuffer(m_apBuffers[1], uXres, uYres, static_cast<int32_t>(uLineLength / 4));
  ResetState();
  m_bOpen = 1;
  m_uFlags |= GFXDC_GPU;
  m_uGpuAddr = m_uPhys + m_uFrameBytes;
  return true;
}

// Can follow a partial Open and can run twice: MAP_FAILED and -1 mark what is not held, and both
// are restored after release. The software GPU drops the memory before it is unmapped.
void linuxgfx::Close() {
  m_bOpen = 0;
  if (m_pMap != MAP_FAILED) {
    galsim::UnmapMemory(m_uPhys);
    m_pIf->pfnUnmap(m_pMap, 3 * static_cast<size_t>(m_uFrameBytes));
    m_pMap = MAP_FAILED;
  }
  if (m_iFd >= 0) {
    m_pIf->pfnClose(m_iFd);
    m_iFd = -1;
  }
  // Nothing may draw into the unmapped buffers.
  m_puPixels = nullptr;
  m_uFlags = 0;
  m_rBounds = rect{0, 0, 0, 0};
  m_rgnClip.Clear();
  for (uint32_t*& p : m_apBuffers) p = nullptr;
}

// The targets are the two buffers other than (m_uShown + 1) % 3: with buffer 0 shown, buffer 1 is
// copied to 2 and then to 0.
void linuxgfx::CopyToBackBuffers() {
  if (!m_bOpen) return;
  memcpy(m_apBuffers[(m_uShown + 2) % 3], m_puPixels, m_uFrameBytes);
  memcpy(m_apBuffers[m_uShown], m_puPixels, m_uFrameBytes);
}

void linuxgfx::BeginFrame(int32_t) {}

// With m_uShown 0 the buffer just drawn is 1, so m_uShown becomes 1, the pan offset one span, and
// drawing moves to buffer 2. The offset is stored before the count and the post, so the thread
// finds it on waking.
void linuxgfx::Flip() {
  if (!m_bOpen) return;
  m_uShown = (m_uShown + 1) % 3;
  uint32_t d = (m_uShown + 1) % 3;
  m_puPixels = m_apBuffers[d];
  m_uGpuAddr = m_uPhys + m_uFrameBytes * d;
  fb::PutU32(m_varInfo, fb::VAR_YOFFSET, m_uSpan * m_uShown);
  m_uFlipsPosted.fetch_add(1);
  sem_post(&m_semPan);
}

bool linuxgfx::IsFlipDone() { return m_uFlipsShown.load() == m_uFlipsPosted.load(); }

int32_t linuxgfx::PanThread(void* pArg) {
  linuxgfx* pThis = static_cast<linuxgfx*>(pArg);
  for (;;) {
    while (sem_wait(&pThis->m_semPan) != 0 && errno == EINTR) {
    }
    // Flips posted since the last pan become one pan to the latest buffer.
    for (;;) {
      // Each success takes one more queued post, EAGAIN means none is left, and an interrupted
      // call is tried again.
      if (sem_trywait(&pThis->m_semPan) == 0) continue;
      if (errno == EAGAIN) break;
    }
    // The count is read before the pan. If it is 5 here and a flip makes it 6 during the ioctl, 5
    // is stored as shown and IsFlipDone stays false until the next pass.
    uint32_t uPosted = pThis->m_uFlipsPosted.load();
    int iFd = pThis->m_iFd;
    if (pThis->m_pIf->pfnIoctl(iFd, fb::FBIOPAN_DISPLAY, pThis->m_varInfo) < 0)
      syslog(LOG_ERR, "linuxgfx(%d): %m panning framebuffer\n", iFd);
    // Stored after a failed pan too, so an error does not hold up code that waits on IsFlipDone.
    pThis->m_uFlipsShown.store(uPosted);
  }
  return 0;
}

namespace gfx {

namespace {

// Destroys in reverse order of creation, since the later objects were made from the earlier ones.
// The null tests let Init call it after a partial start, and the cleared pointers make a second
// call do nothing.
void DestroyGpu() {
  if (v2D) gco2D_Destroy(v2D);
  if (vHal) gcoHAL_Destroy(vHal);
  if (vOs) gcoOS_Destroy(vOs);
  v2D = nullptr;
  vHal = nullptr;
  vOs = nullptr;
}

}  // namespace

bool Init() {
  galstatus iStatus = gcoOS_Construct(nullptr, &vOs);
  if (iStatus != GAL_OK) {
    syslog(LOG_CRIT, "linuxgfx: gcoOS_Construct %d\n", iStatus);
    vOs = nullptr;
    return false;
  }
  iStatus = gcoHAL_Construct(nullptr, vOs, &vHal);
  if (iStatus != GAL_OK) {
    syslog(LOG_CRIT, "linuxgfx: gcoHAL_Construct %d\n", iStatus);
    vHal = nullptr;
    DestroyGpu();
    return false;
  }
  iStatus = gcoHAL_SetHardwareType(vHal, GAL_HARDWARE_2D);
  if (iStatus != GAL_OK) {
    syslog(LOG_CRIT, "linuxgfx: gcoHAL_SetHardwareType %d\n", iStatus);
    DestroyGpu();
    return false;
  }
  iStatus = gcoHAL_Get2DEngine(vHal, &v2D);
  if (iStatus != GAL_OK) {
    syslog(LOG_CRIT, "linuxgfx: gcoHAL_Get2DEngine %d\n", iStatus);
    v2D = nullptr;
    DestroyGpu();
    return false;
  }
  iStatus = gco2D_SetKernelSize(v2D, 9, 9);
  if (iStatus != GAL_OK) syslog(LOG_ERR, "linuxgfx: gco2D_SetKernelSize %d\n", iStatus);
  iStatus = gco2D_SetFilterType(v2D, 0);
  if (iStatus != GAL_OK) syslog(LOG_ERR, "linuxgfx: gco2D_SetFilterType %d\n", iStatus);

  widestr sFb;
  syscfg::GetSetting(sFb, L"fb");
  if (vLinuxGfx.Open(sFb)) return true;
  vLinuxGfx.Close();
  DestroyGpu();
  return false;
}

void Shutdown() {
  // Panning uses the descriptor that Close closes, so the wait comes first. It gives up after 500
  // sleeps of 1 ms, about half a second.
  for (uint32_t i = 0; i < PAN_WAIT_STEPS && !vLinuxGfx.IsFlipDone(); ++i) usleep(1000);
  vLinuxGfx.Close();
  DestroyGpu();
}

linuxgfx* GetScreen(int32_t iScreen) {
  return iScreen == 0 && vLinuxGfx.IsOpen() ? &vLinuxGfx : nullptr;
}

}  // namespace gfx
