/*
 * Feeds touch input through a device path inside the test root. The directory and the feed are set
 * up before Plug opens the same path in the touch layer. Every change is followed by a poll, so
 * its effect is visible when the call returns.
 */
#include "support/touchdev.h"

#include <gtest/gtest.h>

#include <string>

#include "base/widestr.h"
#include "linux/linuxtouch.h"

namespace {

const char* const DEVICE = "/dev/input/event0";

}  // namespace

touchdev::touchdev(const tmproot& root) : m_root(root) {
  EXPECT_TRUE(m_root.MakeDir("/dev/input"));
  EXPECT_TRUE(m_feed.Open(m_root.Path(DEVICE)));
  touch::SetScreenSize(0, 1024, 768);
  Plug();
}

touchdev::~touchdev() {
  touch::Close(0);
  touch::Poll();
}

void touchdev::Plug() {
  const std::string sPath = m_root.Path(DEVICE);
  touch::Open(0, widestr::FromUtf8(sPath.c_str()).c_str(), 0, 0, 1024, 0, 768);
  touch::Poll();
}

void touchdev::Unplug() {
  touch::Close(0);
  touch::Poll();
}

void touchdev::Press(int32_t x, int32_t y) {
  EXPECT_TRUE(m_feed.Press(x, y));
  touch::Poll();
}

void touchdev::Release() {
  EXPECT_TRUE(m_feed.Release());
  touch::Poll();
}
