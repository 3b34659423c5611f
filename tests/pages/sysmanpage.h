// Service-page tests against the simulated system manager: the sample
// machine with its board description, a system manager that answers every
// request (with "time" among its features) and passes that pump both the
// client and the peer before each frame.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "linux/linuxsyscfg.h"
#include "sysman/peer.h"
#include "sysman/sysman.h"
#include "support/pageharness.h"

class SysmanPage : public ::testing::Test {
 protected:
  void SetUp() override {
    static unsigned uCount = 0;
    m_sName = "quorlo-page-" + std::to_string(getpid()) + "-" + std::to_string(++uCount);
    sysman::SetSocketName(m_sName.c_str());
    sysman::SocketInit();
    sysman::Init();
    ASSERT_TRUE(m_peer.Listen(m_sName));
    const std::string sZones = std::string(QUORLO_FIXTURES) + "/zoneinfo-three-zones.bin";
    m_peer.AnswerEverything(std::wstring(sZones.begin(), sZones.end()));
    syscfg::Load();
    syscfg::OnSystemInfo(nullptr, sysman::SYSMAN_ST_OK, 0x01020003, L"time");
    Pump(5);
  }
  void TearDown() override {
    sysman::SocketClose();
    sysman::SetSocketName(nullptr);
    syscfg::Free();
  }
  void Pump(uint32_t n = 1) {
    for (uint32_t k = 0; k < n; ++k) {
      sysman::SocketPoll(0);
      sysman::Tick(0);
      m_peer.Poll();
      m.Frame();
    }
  }
  bool Asked(uint8_t uType) const {
    for (const sysmansim::packet& p : m_peer.Received())
      if (p.m_uType == uType) return true;
    return false;
  }

  pageharness m;
  sysmansim::peer m_peer;
  std::string m_sName;
};
