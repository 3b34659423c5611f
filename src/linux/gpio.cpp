/*
 * Drives a board's GPIO lines through sysfs files whose paths come from the board description.
 * Start exports the lines, opens their files and takes a first reading, then a worker thread polls
 * the value files and keeps one bit per line in a shared atomic mask. The input getters read only
 * that mask and never touch a file, while the setters write straight to the open descriptors. Stop
 * ends the worker before it closes the descriptors and unexports the lines.
 */
#include "linux/gpio.h"

#include <fcntl.h>
#include <stdio.h>
#include <syslog.h>
#include <unistd.h>

#include <atomic>

#include "base/dbg.h"
#include "base/filesys.h"
#include "base/osthread.h"
#include "linux/linuxsyscfg.h"

namespace {

const uint32_t GPIO_INPUT_CNT = 11;
const uint32_t GPIO_BUTTON_BASE = 11;
const uint32_t GPIO_POLL_US = 50000;
const wchar_t* const LINE_NAME[gpio::GPIO_LINE_CNT] = {
    L"LCDEn", L"SO1",     L"SO2",     L"SO3",     L"SO4",     L"SO5",     L"SO6",     L"SO7",    L"SO8",
    L"SO9",   L"SO10",    L"Button1", L"Button2", L"Button3", L"Button4", L"Button5", L"Button6"};
const uint32_t BUTTON_MAP[gpio::GPIO_BUTTON_CNT] = {0, 3, 5, 2, 4, 1};

struct gpioline {
  int m_iDirFd = -1;
  int m_iValueFd = -1;
};

struct gpiostate {
  std::atomic<uint8_t> m_bRun{0};
  // Bit i is the last level read from line i, 1 for high.
  std::atomic<uint32_t> m_uLevels{0};
  gpioline m_aLines[gpio::GPIO_LINE_CNT];
  gpiorec m_aRecs[gpio::GPIO_LINE_CNT];
  osthread m_worker;
};
gpiostate vGpio;

// Sysfs files named by the board description, below the root prefix.
int OpenFile(const widestr& sPath, int iFlags) {
  // An empty path means the line has no such file; the -1 returned then makes later writes and
  // polls skip it.
  if (sPath.GetLength() == 0) return -1;
  const char* pszPath = syscfg::Narrow(sPath.c_str());
  if (!pszPath) return -1;
  return open(filesys::RootedPath(pszPath).c_str(), iFlags | O_CLOEXEC);
}

// Writes the export text as bare characters.
bool WriteExportId(const widestr& sFile, const widestr& sExportId) {
  // True means only that the file could be opened; the result of the write is not reported.
  int iFd = OpenFile(sFile, O_WRONLY);
  if (iFd < 0) return false;
  char szText[255];
  int iLen = snprintf(szText, sizeof(szText), "%ls", sExportId.c_str());
  // snprintf returns the length it wanted, so a longer text is cut to the 254 characters that fit.
  if (iLen > static_cast<int>(sizeof(szText)) - 1) iLen = sizeof(szText) - 1;
  if (iLen > 0) {
    ssize_t iPut = write(iFd, szText, static_cast<size_t>(iLen));
    (void)iPut;
  }
  close(iFd);
  return true;
}

bool ReadLevel(int iFd, bool& bHigh) {
  char c = 0;
  // Reading at offset 0 leaves the file position alone, so the same descriptor gives a fresh level
  // at each poll.
  if (pread(iFd, &c, 1, 0) < 1) return false;
  bHigh = c == '1';
  return true;
}

int32_t Worker(void*) {
  while (vGpio.m_bRun.load(std::memory_order_relaxed)) {
    for (uint32_t i = 0; i < gpio::GPIO_LINE_CNT; ++i) {
      bool bHigh;
      // A line that can't be read keeps its previous bit.
      if (vGpio.m_aLines[i].m_iValueFd < 0 || !ReadLevel(vGpio.m_aLines[i].m_iValueFd, bHigh)) continue;
      if (bHigh)
        vGpio.m_uLevels.fetch_or(1u << i, std::memory_order_relaxed);
      else
        vGpio.m_uLevels.fetch_and(~(1u << i), std::memory_order_relaxed);
    }
    usleep(GPIO_POLL_US);
  }
  return 0;
}

// Texts go with their terminating NUL: "1"/"0" two bytes, "out" four, "in" three.
void WriteText(int iFd, const char* pszText, size_t uLen) {
  if (iFd < 0) return;
  ssize_t iPut = write(iFd, pszText, uLen);
  (void)iPut;
}

void SetLineDirection(uint32_t uLine, bool bOut) {
  if (bOut)
    WriteText(vGpio.m_aLines[uLine].m_iDirFd, "out", 4);
  else
    WriteText(vGpio.m_aLines[uLine].m_iDirFd, "in", 3);
}

void SetLineOutput(uint32_t uLine, bool bOn) { WriteText(vGpio.m_aLines[uLine].m_iValueFd, bOn ? "1" : "0", 2); }

bool GetLine(uint32_t uLine) { return (vGpio.m_uLevels.load(std::memory_order_relaxed) >> uLine & 1u) != 0; }

}  // namespace

namespace gpio {

void Start() {
  for (uint32_t i = 0; i < GPIO_LINE_CNT; ++i) syscfg::GetGpio(LINE_NAME[i], vGpio.m_aRecs[i]);
  for (uint32_t i = 0; i < GPIO_LINE_CNT; ++i) {
    const gpiorec& rec = vGpio.m_aRecs[i];
    // Exporting comes before the opens below, since sysfs creates a line's direction and value
    // files on export.
    if (rec.m_sExport.GetLength() == 0) continue;
    if (!WriteExportId(rec.m_sExport, rec.m_sExportId)) syslog(LOG_ERR, "%m exporting gpio\n");
  }
  uint32_t uLevels = 0;
  for (uint32_t i = 0; i < GPIO_LINE_CNT; ++i) {
    gpioline& line = vGpio.m_aLines[i];
    line.m_iDirFd = OpenFile(vGpio.m_aRecs[i].m_sDirection, O_WRONLY);
    line.m_iValueFd = OpenFile(vGpio.m_aRecs[i].m_sValue, O_RDWR);
    if (vGpio.m_aRecs[i].m_sValue.GetLength() == 0) {
      // A line the board does not describe reads high, which the active-low
      // buttons and sensors take as released and not sold out.
      syslog(LOG_NOTICE, "GPIO %ls not configured, read as inactive\n", LINE_NAME[i]);
      uLevels |= 1u << i;
      continue;
    }
    bool bHigh;
    if (line.m_iValueFd >= 0 && ReadLevel(line.m_iValueFd, bHigh) && bHigh) uLevels |= 1u << i;
  }
  // Stored before the worker starts, so the getters have real levels as soon as Start returns.
  vGpio.m_uLevels.store(uLevels, std::memory_order_relaxed);
  vGpio.m_bRun.store(1, std::memory_order_relaxed);
  vGpio.m_worker.Start(Worker, nullptr, nullptr);
}

void Stop() {
  puts(vGpio.m_worker.IsDone() ? "!!! GPIO WORKER THREAD ALREADY DEAD !!!" : "Waiting on gpio worker thread");
  fflush(stdout);
  vGpio.m_bRun.store(0, std::memory_order_relaxed);
  // The worker must have ended before the descriptors are closed, or it could poll a closed or
  // reused one. It may first finish its 50 ms sleep.
  vGpio.m_worker.Wait();
  vGpio.m_worker.Release();
  for (uint32_t i = 0; i < GPIO_LINE_CNT; ++i) {
    gpioline& line = vGpio.m_aLines[i];
    if (line.m_iDirFd >= 0) close(line.m_iDirFd);
    if (line.m_iValueFd >= 0) close(line.m_iValueFd);
    line.m_iDirFd = -1;
    line.m_iValueFd = -1;
    const gpiorec& rec = vGpio.m_aRecs[i];
    if (rec.m_sUnexport.GetLength() == 0) continue;
    if (!WriteExportId(rec.m_sUnexport, rec.m_sExportId)) syslog(LOG_ERR, "%m unexporting GPIO\n");
  }
}

void SetDirection(int iIdx, bool bOut) {
  DBG_ASSERT(iIdx>=0);
  // A negative index becomes a huge unsigned value and fails this range test, as does 11 or more.
  if (static_cast<uint32_t>(iIdx) < GPIO_INPUT_CNT) SetLineDirection(static_cast<uint32_t>(iIdx), bOut);
}

void SetButtonDirection(int iIdx, bool bOut) {
  DBG_ASSERT(iIdx>=0);
  if (static_cast<uint32_t>(iIdx) < GPIO_BUTTON_CNT) SetLineDirection(GPIO_BUTTON_BASE + iIdx, bOut);
}

void SetOutput(int iIdx, bool bOn) {
  DBG_ASSERT(iIdx>=0);
  if (static_cast<uint32_t>(iIdx) < GPIO_INPUT_CNT) SetLineOutput(static_cast<uint32_t>(iIdx), bOn);
}

void SetButtonOutput(int iIdx, bool bOn) {
  DBG_ASSERT(iIdx>=0);
  if (static_cast<uint32_t>(iIdx) < GPIO_BUTTON_CNT) SetLineOutput(GPIO_BUTTON_BASE + iIdx, bOn);
}

bool GetInput(int iIdx) {
  DBG_ASSERT(iIdx>=0);
  return static_cast<uint32_t>(iIdx) < GPIO_INPUT_CNT && GetLine(static_cast<uint32_t>(iIdx));
}

bool GetButtonInput(int iIdx) {
  DBG_ASSERT(iIdx>=0);
  return static_cast<uint32_t>(iIdx) < GPIO_BUTTON_CNT && GetLine(GPIO_BUTTON_BASE + iIdx);
}

void SetButtonsAsInputs() {
  for (uint32_t i = 0; i < GPIO_BUTTON_CNT; ++i) SetLineDirection(GPIO_BUTTON_BASE + BUTTON_MAP[i], false);
}

uint32_t GetButtons() {
  uint32_t uMask = 0;
  for (uint32_t i = 0; i < GPIO_BUTTON_CNT; ++i)
    if (!GetLine(GPIO_BUTTON_BASE + BUTTON_MAP[i])) uMask |= 1u << i;
  return uMask;
}

}  // namespace gpio
