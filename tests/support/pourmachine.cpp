/*
 * Sets up the pour machine in dependency order: both fixture files are installed before the model
 * and settings load, the socket name is set before SocketInit runs, and the sold-out and pour
 * trackers start last.
 */
#include "support/pourmachine.h"

#include <gtest/gtest.h>

#include "cfgmodel.h"
#include "cfgsetting.h"
#include "cfgtestenv.h"
#include "datalog.h"
#include "pour.h"
#include "so.h"
#include "support/tmproot.h"

void LoadPourMachine(tmproot& root, const std::string& sSocketName) {
  EXPECT_TRUE(root.IsValid());
  root.MakeDir("/var/quorlo");
  EXPECT_TRUE(root.InstallFixture("pour/conf-pour.xml", "/etc/quorlo/conf.xml"));
  EXPECT_TRUE(root.InstallFixture("pour/settings-pour.xml", "/var/quorlo/settings.xml"));
  EXPECT_TRUE(vCfgModel.Load());
  cfgtest::AddSyrups();
  datalog::SetSocketName(sSocketName.c_str());
  datalog::SocketInit();
  datalog::Init();
  EXPECT_TRUE(vCfgSetting.Load());
  so::Init();
  so::UpdateSoldOut();
  pour::Init();
}
