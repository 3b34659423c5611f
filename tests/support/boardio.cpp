/*
 * Puts the simulated board under a page harness. Construction loads the board description first,
 * then starts the lights and the GPIO worker, and finally hooks Pass into the driver's per-pass
 * callback. A button press travels from the simulated line levels through the worker thread to
 * keystroke::Tick, which Pass runs on the main loop. Light output comes back from the brightness
 * files, each read resuming at the length seen before.
 */
#include "support/boardio.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "keystroke.h"
#include "lighting.h"
#include "linux/gpio.h"
#include "linux/linuxsyscfg.h"
#include "linux/pwm.h"
#include "support/pageharness.h"
#include "sysfs/fakesysfs.h"

namespace {

const char* const LIGHTS[] = {"backlight", "nozzle", "ribbon"};
// Button bit i is the board's line "Button" (map[i] + 1); the sample
// machine exports Button1..6 as 70..75, active low.
const uint32_t BUTTON_MAP[6] = {0, 3, 5, 2, 4, 1};

}  // namespace

void boardio::Pass(void* pCtx) {
  boardio* p = static_cast<boardio*>(pCtx);
  if (p->m_pfnPrevPass) p->m_pfnPrevPass(p->m_pPrevPassCtx);
  keystroke::Tick();
}

boardio::boardio(pageharness& m) : m_m(m) {
  syscfg::Load();
  pwm::Open();
  lighting::Init();
  gpio::Start();
  keystroke::Init();
  m_pfnPrevPass = m_m.Ui().GetPass();
  m_pPrevPassCtx = m_m.Ui().GetPassContext();
  m_m.Ui().SetPass(Pass, this);
  Lights();
}

boardio::~boardio() {
  // Unhooked first, so that no later pass calls into this object.
  m_m.Ui().SetPass(m_pfnPrevPass, m_pPrevPassCtx);
  testing::internal::CaptureStdout();  // "Waiting on gpio worker thread"
  gpio::Stop();
  testing::internal::GetCapturedStdout();
  pwm::Close();
  syscfg::Free();
}

std::string boardio::Lights() {
  std::string sOut;
  for (uint32_t i = 0; i < 3; ++i) {
    const std::string sAll = m_m.Root().ReadFile(std::string("/sys/class/backlight/") + LIGHTS[i] + "/brightness");
    if (sAll.size() > m_auSeen[i]) sOut += std::string(" ") + LIGHTS[i] + "=" + sAll.substr(m_auSeen[i]);
    m_auSeen[i] = sAll.size();
  }
  return sOut.empty() ? sOut : sOut.substr(1);
}

void boardio::Press(uint32_t uKey) {
  ASSERT_TRUE(uKey >= 1 && uKey <= 6) << uKey;
  Buttons(1u << (uKey - 1));
}

void boardio::Release() { Buttons(0); }

void boardio::Buttons(uint32_t uMask) {
  for (uint32_t i = 0; i < 6; ++i) ASSERT_TRUE(sysfssim::SetGpioLevel(70 + BUTTON_MAP[i], !(uMask >> i & 1u)));
  // Gives the worker up to 6000 * 5 ms = 30 s.
  for (int i = 0; i < 6000 && gpio::GetButtons() != uMask; ++i) usleep(5000);
  ASSERT_EQ(gpio::GetButtons(), uMask);
}
