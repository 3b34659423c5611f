/*
 * Answers the framebuffer calls from one process-wide device record whose header and pixels live
 * in a shared file. SimOpen sizes the file from the current configuration and maps its header;
 * SimIoctl and SimMap then serve that one descriptor until SimClose gives it up. The calls and the
 * test controls lock the record's mutex, and one condition variable wakes both pans that are held
 * or delayed and tests waiting on the pan counters. Configure has to come before the open, because
 * the memory size is worked out there.
 */
#include "linux/fbsim.h"

#include <fcntl.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>

namespace fbsim {

// Eight characters with no closing zero, so it is copied and compared by length, never as a C
// string.
const char HDR_MAGIC_TEXT[8] = {'Q', 'F', 'B', 'S', 'I', 'M', '0', '1'};
// How many pan offsets are kept for tests to read back.
constexpr size_t PANS_KEPT = 256;

namespace {

using clk = std::chrono::steady_clock;

// uLeft counts down on matching calls; at 1 the next such call fails.
struct refusal {
  step eStep;
  uint32_t uLeft;
  int iErrno;
};

// Read and written under the mutex. iFd and pHeader are set together by SimOpen and cleared
// together by SimClose, so the device is open exactly while iFd is not negative.
struct simdev {
  std::mutex mutex;
  std::condition_variable changed;
  config cfg;
  int iFd = -1;
  uint8_t* pHeader = nullptr;
  uint8_t var[fb::VAR_BYTES] = {};
  uint32_t uMemBytes = 0;
  // Rows of one buffer: the visible height rounded up to whole pan steps, set on open.
  uint32_t uSpan = 0;
  std::vector<refusal> refusals;
  // Pixel mappings not yet unmapped; they outlive SimClose, as a mapping does not need its
  // descriptor.
  std::set<void*> maps;
  uint32_t uPanDelayMs = 0;
  bool bHold = false;
  uint32_t uPansStarted = 0;
  // Offsets of the first pans, for tests; a long host run keeps counting
  // without keeping every offset.
  std::vector<uint32_t> pans;
  uint32_t uPansDone = 0;
  bool bLocalAlpha = false;
  uint32_t uAlphaEnable = 0;
  uint32_t uAlphaInPixel = 0;
};

simdev& Dev() {
  static simdev* pDev = new simdev;  // the pan thread may still use it at exit
  return *pDev;
}

using guard = std::unique_lock<std::mutex>;

// True (errno set) when this call of the step is to fail.
bool Refused(simdev& d, step eStep) {
  // Counts down the entries of this step until one reaches zero. Refuse(STEP_PAN, 3) stores 3: two
  // pans leave 2 and then 1, the third fails and the entry is dropped.
  for (auto it = d.refusals.begin(); it != d.refusals.end(); ++it) {
    if (it->eStep != eStep) continue;
    if (--it->uLeft > 0) continue;
    errno = it->iErrno;
    d.refusals.erase(it);
    return true;
  }
  return false;
}

// The default is 4 bytes per pixel even at a depth of 16, so a change of depth moves neither the
// lines nor the memory size: 1024 pixels give 4096 bytes.
uint32_t LineLength(const config& cfg) { return cfg.uLineLength ? cfg.uLineLength : cfg.uXres * 4; }

// Leaves the y offset and the pan count alone; Pan writes those two.
void WriteHeader(simdev& d) {
  if (!d.pHeader) return;
  memcpy(d.pHeader + HDR_MAGIC, HDR_MAGIC_TEXT, 8);
  fb::PutU32(d.pHeader, HDR_HEADER_BYTES, HEADER_BYTES);
  fb::PutU32(d.pHeader, HDR_XRES, fb::GetU32(d.var, fb::VAR_XRES));
  fb::PutU32(d.pHeader, HDR_YRES, fb::GetU32(d.var, fb::VAR_YRES));
  fb::PutU32(d.pHeader, HDR_LINE_LENGTH, LineLength(d.cfg));
  fb::PutU32(d.pHeader, HDR_YRES_VIRTUAL, fb::GetU32(d.var, fb::VAR_YRES_VIRTUAL));
  fb::PutU32(d.pHeader, HDR_BITS_PER_PIXEL, fb::GetU32(d.var, fb::VAR_BITS_PER_PIXEL));
  fb::PutU32(d.pHeader, HDR_YPANSTEP, d.cfg.uYPanStep);
  fb::PutU32(d.pHeader, HDR_MEM_BYTES, d.uMemBytes);
}

// One descriptor at a time: a second open fails with EBUSY until SimClose.
int SimOpen(const char* pszPath) {
  simdev& d = Dev();
  guard lock(d.mutex);
  if (Refused(d, STEP_OPEN)) return -1;
  if (d.iFd >= 0) {
    errno = EBUSY;
    return -1;
  }
  if (d.cfg.uXres == 0 || d.cfg.uYres == 0) {
    errno = ENODEV;
    return -1;
  }
  // Never a file among the devices, and never a file that holds anything
  // but a simulated framebuffer: a wrong path must not cost stored data.
  if (!pszPath || strncmp(pszPath, "/dev/", 5) == 0) {
    errno = ENODEV;
    return -1;
  }
  int iFd = open(pszPath, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0660);
  if (iFd < 0) return -1;
  struct stat st;
  char magic[8] = {};
  // An empty file counts as new; any other must begin with the full magic, so one shorter than 8
  // bytes is refused too.
  if (fstat(iFd, &st) != 0 || !S_ISREG(st.st_mode) ||
      (st.st_size != 0 && (pread(iFd, magic, 8, 0) != 8 || memcmp(magic, HDR_MAGIC_TEXT, 8) != 0))) {
    close(iFd);
    errno = ENODEV;
    return -1;
  }
  uint32_t uStep = d.cfg.uYPanStep ? d.cfg.uYPanStep : 1;
  // With 768 rows, a step of 10 gives 770 and a step of 1 leaves 768. A step of 0 counts as 1,
  // which also keeps the division defined.
  d.uSpan = (d.cfg.uYres + uStep - 1) / uStep * uStep;
  d.uMemBytes = LineLength(d.cfg) * d.uSpan * 3;
  void* pHeader = MAP_FAILED;
  // A failed resize leaves pHeader at MAP_FAILED, so both failures share the exit below.
  if (ftruncate(iFd, static_cast<off_t>(HEADER_BYTES + d.uMemBytes)) == 0)
    pHeader = mmap(nullptr, HEADER_BYTES, PROT_READ | PROT_WRITE, MAP_SHARED, iFd, 0);
  if (pHeader == MAP_FAILED) {
    // Kept aside because close may overwrite errno.
    int iErr = errno;
    close(iFd);
    errno = iErr;
    return -1;
  }
  d.iFd = iFd;
  d.pHeader = static_cast<uint8_t*>(pHeader);
  // Clears the offset and pan count that an earlier run left in the file.
  memset(d.pHeader, 0, HEADER_BYTES);
  memset(d.var, 0, sizeof(d.var));
  fb::PutU32(d.var, fb::VAR_XRES, d.cfg.uXres);
  fb::PutU32(d.var, fb::VAR_YRES, d.cfg.uYres);
  fb::PutU32(d.var, fb::VAR_XRES_VIRTUAL, d.cfg.uXres);
  // One screen high at first: a pan to row 768 fails until the caller has asked for a larger
  // virtual height.
  fb::PutU32(d.var, fb::VAR_YRES_VIRTUAL, d.cfg.uYres);
  fb::PutU32(d.var, fb::VAR_BITS_PER_PIXEL, d.cfg.uBitsPerPixel);
  WriteHeader(d);
  return iFd;
}

int SimClose(int iFd) {
  simdev& d = Dev();
  guard lock(d.mutex);
  if (iFd < 0 || iFd != d.iFd) {
    errno = EBADF;
    return -1;
  }
  munmap(d.pHeader, HEADER_BYTES);
  d.pHeader = nullptr;
  d.iFd = -1;
  // A pan that is still held or delayed goes back to waiting after this wake and finds the device
  // closed once its wait ends.
  d.changed.notify_all();
  return close(iFd);
}

int GetFix(simdev& d, uint8_t* pRec) {
  fb::fixlayout lay = fb::NativeFixLayout();
  // Fields not set below read as 0, which also ends the id string.
  memset(pRec, 0, lay.uBytes);
  memcpy(pRec, "fbsim", 5);
  fb::PutLong(pRec, lay.uSmemStart, lay.uLongBytes, d.cfg.uPhys);
  fb::PutU32(pRec, lay.uSmemLen, d.uMemBytes);
  fb::PutU32(pRec, lay.uVisual, 2);  // true colour
  fb::PutU16(pRec, lay.uYPanStep, static_cast<uint16_t>(d.cfg.uYPanStep));
  fb::PutU32(pRec, lay.uLineLength, LineLength(d.cfg));
  return 0;
}

// The driver takes the depth and the virtual height it can give and keeps
// the visible size; the record goes back to the caller as set.
int PutVar(simdev& d, uint8_t* pRec) {
  uint32_t uBpp = fb::GetU32(pRec, fb::VAR_BITS_PER_PIXEL);
  if (uBpp != 16 && uBpp != 32) {
    errno = EINVAL;
    return -1;
  }
  // With bKeepDepth the request still succeeds; the caller learns of the kept depth from the
  // record it gets back.
  if (!d.cfg.bKeepDepth) fb::PutU32(d.var, fb::VAR_BITS_PER_PIXEL, uBpp);
  uint32_t uVirt = fb::GetU32(pRec, fb::VAR_YRES_VIRTUAL);
  // By default 768 * 3 = 2304 rows: a request for 3000 becomes 2304, and one for 0 is raised to
  // 768.
  uint32_t uMax = d.uSpan * (d.cfg.uMaxBuffers ? d.cfg.uMaxBuffers : 1);
  if (uVirt > uMax) uVirt = uMax;
  if (uVirt < d.cfg.uYres) uVirt = d.cfg.uYres;
  fb::PutU32(d.var, fb::VAR_YRES_VIRTUAL, uVirt);
  uint32_t uYOff = fb::GetU32(pRec, fb::VAR_YOFFSET);
  // At 2304 virtual rows an offset of 1536 is kept, while 1537 would run past the end and becomes
  // 0.
  fb::PutU32(d.var, fb::VAR_YOFFSET, uYOff + d.cfg.uYres <= uVirt ? uYOff : 0);
  memcpy(pRec, d.var, fb::VAR_BYTES);
  WriteHeader(d);
  return 0;
}

// Takes the caller's lock so that the waits can release the mutex. The record is copied first,
// since the caller's buffer may change meanwhile.
int Pan(simdev& d, guard& lock, const uint8_t* pRec) {
  uint8_t rec[fb::VAR_BYTES];
  memcpy(rec, pRec, sizeof(rec));
  int iFd = d.iFd;
  // Counted before the wait, so a test can see a held pan; a pan that then fails is started but
  // never done.
  ++d.uPansStarted;
  d.changed.notify_all();
  // Without a delay or a hold the pan goes through at once, reading no clock.
  if (d.bHold || d.uPanDelayMs != 0) {
    clk::time_point tEnd = clk::now() + std::chrono::milliseconds(d.uPanDelayMs);
    // Tested again after each wake. The delay runs from the start of the pan, so a hold longer
    // than the delay adds no further wait on release.
    while (d.bHold || clk::now() < tEnd) {
      if (d.bHold)
        d.changed.wait(lock);
      else
        d.changed.wait_until(lock, tEnd);
    }
  }
  if (d.iFd != iFd || !d.pHeader) {
    errno = EBADF;  // closed while the pan waited
    return -1;
  }
  uint32_t uYOff = fb::GetU32(rec, fb::VAR_YOFFSET);
  uint32_t uVirt = fb::GetU32(d.var, fb::VAR_YRES_VIRTUAL);
  uint32_t uStep = d.cfg.uYPanStep ? d.cfg.uYPanStep : 1;
  if (uYOff % uStep != 0 || uYOff + d.cfg.uYres > uVirt) {
    errno = EINVAL;
    return -1;
  }
  fb::PutU32(d.var, fb::VAR_YOFFSET, uYOff);
  fb::PutU32(d.pHeader, HDR_YOFFSET, uYOff);
  if (d.pans.size() < PANS_KEPT) d.pans.push_back(uYOff);
  ++d.uPansDone;
  fb::PutU32(d.pHeader, HDR_PANS, d.uPansDone);
  d.changed.notify_all();
  return 0;
}

int SimIoctl(int iFd, unsigned long uRequest, void* pArg) {
  simdev& d = Dev();
  guard lock(d.mutex);
  if (iFd < 0 || iFd != d.iFd) {
    errno = EBADF;
    return -1;
  }
  // Descriptor and pointer are checked before Refused, so a call failing here uses up no refusal.
  if (!pArg) {
    errno = EFAULT;
    return -1;
  }
  uint8_t* pRec = static_cast<uint8_t*>(pArg);
  switch (uRequest) {
    case fb::FBIOGET_FSCREENINFO:
      if (Refused(d, STEP_GET_FIX)) return -1;
      return GetFix(d, pRec);
    case fb::FBIOGET_VSCREENINFO:
      if (Refused(d, STEP_GET_VAR)) return -1;
      memcpy(pRec, d.var, fb::VAR_BYTES);
      return 0;
    case fb::FBIOPUT_VSCREENINFO:
      if (Refused(d, STEP_PUT_VAR)) return -1;
      return PutVar(d, pRec);
    case fb::FBIOPAN_DISPLAY:
      if (Refused(d, STEP_PAN)) return -1;
      return Pan(d, lock, pRec);
    case fb::MXCFB_SET_LOC_ALPHA:
      if (Refused(d, STEP_LOCAL_ALPHA)) return -1;
      d.bLocalAlpha = true;
      d.uAlphaEnable = fb::GetU32(pRec, 0);
      d.uAlphaInPixel = fb::GetU32(pRec, 4);
      return 0;
    default:
      errno = ENOTTY;
      return -1;
  }
}

void* SimMap(int iFd, size_t uBytes) {
  simdev& d = Dev();
  guard lock(d.mutex);
  if (iFd < 0 || iFd != d.iFd) {
    errno = EBADF;
    return MAP_FAILED;
  }
  if (Refused(d, STEP_MAP)) return MAP_FAILED;
  if (uBytes == 0 || uBytes > d.uMemBytes) {
    errno = EINVAL;
    return MAP_FAILED;
  }
  // The offset skips the header, so the mapping begins at buffer 0.
  void* p = mmap(nullptr, uBytes, PROT_READ | PROT_WRITE, MAP_SHARED, iFd, HEADER_BYTES);
  if (p != MAP_FAILED) d.maps.insert(p);
  return p;
}

// Needs no open descriptor, so mappings can be given back after SimClose.
int SimUnmap(void* pMap, size_t uBytes) {
  simdev& d = Dev();
  guard lock(d.mutex);
  if (!d.maps.erase(pMap)) {
    errno = EINVAL;
    return -1;
  }
  return munmap(pMap, uBytes);
}

const fb::fbif vSimIf = {SimOpen, SimClose, SimIoctl, SimMap, SimUnmap};

}  // namespace

const fb::fbif& SimIf() { return vSimIf; }

void Reset() {
  simdev& d = Dev();
  guard lock(d.mutex);
  d.cfg = config{};
  d.refusals.clear();
  d.uPanDelayMs = 0;
  d.bHold = false;
  d.uPansStarted = 0;
  d.pans.clear();
  d.uPansDone = 0;
  d.bLocalAlpha = false;
  d.changed.notify_all();
}

// Call it while the device is closed: uMemBytes and uSpan keep their values from the open, while
// other fields are read from cfg on each request.
void Configure(const config& cfg) {
  simdev& d = Dev();
  guard lock(d.mutex);
  d.cfg = cfg;
}

void Refuse(step eStep, uint32_t uNth, int iErrno) {
  simdev& d = Dev();
  guard lock(d.mutex);
  d.refusals.push_back(refusal{eStep, uNth ? uNth : 1, iErrno});
}

// A pan already waiting keeps the deadline it started with.
void SetPanDelayMs(uint32_t uMs) {
  simdev& d = Dev();
  guard lock(d.mutex);
  d.uPanDelayMs = uMs;
}

void HoldPans(bool bHold) {
  simdev& d = Dev();
  guard lock(d.mutex);
  d.bHold = bHold;
  d.changed.notify_all();
}

uint32_t OpenCount() {
  simdev& d = Dev();
  guard lock(d.mutex);
  return d.iFd >= 0 ? 1 : 0;
}

uint32_t MapCount() {
  simdev& d = Dev();
  guard lock(d.mutex);
  return static_cast<uint32_t>(d.maps.size());
}

uint32_t PansStarted() {
  simdev& d = Dev();
  guard lock(d.mutex);
  return d.uPansStarted;
}

std::vector<uint32_t> PanOffsets() {
  simdev& d = Dev();
  guard lock(d.mutex);
  return d.pans;
}

// n counts from the last Reset, not from this call, so a count already reached returns at once.
bool WaitPansStarted(uint32_t n, uint32_t uMs) {
  simdev& d = Dev();
  guard lock(d.mutex);
  return d.changed.wait_for(lock, std::chrono::milliseconds(uMs), [&] { return d.uPansStarted >= n; });
}

bool WaitPansDone(uint32_t n, uint32_t uMs) {
  simdev& d = Dev();
  guard lock(d.mutex);
  return d.changed.wait_for(lock, std::chrono::milliseconds(uMs), [&] { return d.uPansDone >= n; });
}

// The outputs are left untouched when it returns false.
bool GetLocalAlpha(uint32_t* puEnable, uint32_t* puInPixel) {
  simdev& d = Dev();
  guard lock(d.mutex);
  if (!d.bLocalAlpha) return false;
  *puEnable = d.uAlphaEnable;
  *puInPixel = d.uAlphaInPixel;
  return true;
}

}  // namespace fbsim
