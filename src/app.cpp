#include "app.h"

#include <syslog.h>

#include "base/filesys.h"
#include "base/ntp.h"
#include "base/phrasetable.h"
#include "base/pkgcache.h"
#include "cfgload.h"
#include "cmnctl/dlgmsgbox.h"
#include "datalog.h"
#include "dispctllib/comm.h"
#include "dispctllib/ctl.h"
#include "images.h"
#include "keystroke.h"
#include "lighting.h"
#include "linux/gpio.h"
#include "linux/linuxserial.h"
#include "linux/linuxtouch.h"
#include "linux/pwm.h"
#include "mainloop.h"
#include "pages.h"
#include "pages/navtrail.h"
#include "pages/scrnman.h"
#include "pages/splash.h"
#include "pour.h"
#include "secure.h"
#include "so.h"
#include "ssman.h"
#include "sysman/sysman.h"
#include "version.h"
#include "video.h"
#include "winman/refresh.h"

namespace {

// The short product name of the start-up line.
const wchar_t PRODUCT_SHORT_NAME[] = L"QrQ";

// GPIO lines of the first two sold-out sensors, which the board may leave
// as outputs.
constexpr int GPIO_LINE_SO1 = 1;
constexpr int GPIO_LINE_SO2 = 2;
// Baud code 7: 115,200 baud, 8N1.
constexpr unsigned SERIAL_BAUD_115200 = 7;

struct appstate {
  gfxfb* m_apScreen[2] = {nullptr, nullptr};
};
appstate vApp;

// The two screen managers with the numeric keypad, then the splash into all
// three framebuffer pages, so it shows whichever page is on display until
// the window manager's first frame.
void ShowSplash() {
  scrnman::Create();
  vApp.m_apScreen[0] = mainloop::GetScreen(0);
  vApp.m_apScreen[1] = mainloop::GetScreen(1);
  gfxfb* pScreen = vApp.m_apScreen[0];
  if (pScreen == nullptr) return;
  pScreen->BeginFrame(0);
  splash::Draw(pScreen);
  pScreen->CopyToBackBuffers();
}

// The USB stick, the GPIO lines with their polling thread, PWM, the lights
// and the hardware buttons. Failures here are reported by each service and
// the start-up goes on.
void StartDevices() {
  filesys::UsbInit();
  gpio::Start();
  gpio::SetDirection(GPIO_LINE_SO1, false);
  gpio::SetDirection(GPIO_LINE_SO2, false);
  pwm::Open();
  lighting::Init();
  gpio::SetButtonsAsInputs();
  keystroke::Init();
}

bool StartController(const char* pszSerialPath) {
  if (!serial::Open(SERIAL_BAUD_115200, pszSerialPath, 75, 16, 0)) {
    syslog(LOG_CRIT, "Error opening serial %s\n", pszSerialPath ? pszSerialPath : "");
    return false;
  }
  serialif port;
  serial::GetInterface(0, &port);
  comm::Init(port);
  ctl::Init();
  return true;
}

// Texts, the package cache and the image library (loads stay deferred),
// every page and the screen saver: everything the configuration documents
// feed. The pages are built before any configuration is read and fill
// themselves when shown or told of a change.
void StartLibraries() {
  vPhraseTable.BindStatic(PHRASE_LANGUAGES);
  pkgcache::Init();
  images::Init();
  navtrail::Create(&vNavTrail, scrnman::Get(0));
  pages::Create();
  dlgmsgbox::Create();
  ssman::Init();
}

// The image loads start once the configuration names the images; the
// screen then clears to opaque black, and the window manager takes screen 0
// and its touch source at 100 frames a second. It draws nothing before a
// page is current, so the splash stays until then.
void StartScreen() {
  images::Reload(0x7FFF);
  images::StartLoading();
  for (gfxfb* pScreen : vApp.m_apScreen)
    if (pScreen != nullptr) pScreen->SetBgColorOp(0xFF000000u, 0);
  winman::Init();
  winman::BindScreen(0, vApp.m_apScreen[0], touch::GetSource(0));
  winman::SetFrameRate(100);
}

void StartServices() {
  secure::LoadSecurity();
  so::Init();
  pour::Init();
  lighting::SetState(0);
  video::SocketInit();
  video::Init();
}

// Shut-down after the serial port failed, and the end of every other path.
void StopDevices() {
  lighting::Shutdown();
  pwm::Close();
  gpio::Stop();
  filesys::UsbShutdown();
  // The service frame's bars leave the screen manager before it goes.
  navtrail::Create(&vNavTrail, nullptr);
  scrnman::Destroy();
  datalog::Shutdown();
}

// Shut-down after the configuration failed to load (the loader has already
// released the XML parser).
void StopLibraries() {
  pages::Destroy();
  images::Shutdown();
  pkgcache::CloseAll();
  serial::Close();
  StopDevices();
}

// Shut-down after touch input failed to start.
void StopConfiguration() {
  cfg::UnloadConfiguration();
  ssman::Shutdown();
  StopLibraries();
}

void StopAll() {
  ntp::Close();
  video::Shutdown();
  video::SocketClose();
  secure::ShutdownSecurity();
  winman::Shutdown();
  touch::Shutdown();
  dlgmsgbox::Destroy();
  pages::Destroy();
  cfg::UnloadConfiguration();
  ssman::Shutdown();
  serial::Close();
  images::Shutdown();
  pkgcache::CloseAll();
  StopDevices();
}

}  // namespace

namespace app {

int Run(const char* pszSerialPath) {
  datalog::Init();
  syslog(LOG_NOTICE, "Startup: %ls %u.%02u.%03u %ls\n", PRODUCT_SHORT_NAME, version::GetMajor(),
         version::GetMinor(), version::GetBuild(), L"");
  ShowSplash();
  StartDevices();
  if (!StartController(pszSerialPath)) {
    StopDevices();
    return 1;
  }
  StartLibraries();
  if (!cfg::LoadConfiguration()) {
    StopLibraries();
    return 1;
  }
  if (!touch::Init()) {
    StopConfiguration();
    return 1;
  }
  StartScreen();
  StartServices();
  pages::Start();
  ntp::Init();
  syslog(LOG_NOTICE, "Ready\n");

  const int iResult = mainloop::Loop();

  StopAll();
  syslog(LOG_NOTICE, "Clean shutdown\n");
  return iResult;
}

void Tick() {
  so::PollSoldOut();
  pour::Tick();
  filesys::UsbPoll();
  touch::Poll();
  images::Tick();
  keystroke::Tick();
  winman::Tick();
  lighting::Tick();
  sysman::SocketPoll(0);
  sysman::Tick(0);
  datalog::SocketPoll();
  datalog::Tick();
  ntp::Tick();
  ssman::Tick();
  video::SocketPoll();
  video::Tick();
  comm::DataSM();
  ctl::Tick();
}

}  // namespace app
