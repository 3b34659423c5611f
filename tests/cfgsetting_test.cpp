/*
 * Tests the settings document through its whole life: load with defaults and repairs, setters that
 * write into the document in memory, save to disk, and reload. Each test builds a machine with a
 * chosen valve configuration, optionally puts a settings file on it, and loads the global
 * vCfgSetting. Results are checked in three places that may differ: the getters, the live document
 * read by path, and the file on disk. Recorded events and log calls show what a load, setter or
 * save tells the rest of the program. Settings depend on the valve model and, for the stored
 * locale, on the locale list being ready before the load.
 */
#include "cfgsetting.h"

#include <gtest/gtest.h>
#include <syslog.h>

#include <functional>
#include <string>
#include <vector>

#include "base/filesys.h"
#include "base/phrasetable.h"
#include "base/util.h"
#include "cfglocale.h"
#include "cfgtestenv.h"
#include "datalog.h"
#include "images.h"
#include "pages.h"
#include "support/cfgseam.h"
#include "support/dlogrec.h"
#include "support/pagesrec.h"
#include "winman/notifycode.h"

using cfgtest::Count;
using cfgtest::Text;

namespace {

// std::string takes its own copy, so the text does not depend on how long the result of ToUtf8
// lives.
std::string Utf8(const widestr& s) { return s.ToUtf8().c_str(); }

// A document of only its root: every default, every repair in memory, and
// the file on disk untouched until a save.
TEST(CfgSettingLoad, RootOnlyGetsDefaultsAndRepairs) {
  cfgtest::machine m("conf-mixed.xml");
  m.PutSettings("settings-root-only.xml");
  // Taken before the load, so that the comparison further down proves the repairs stayed in
  // memory.
  const std::string sBefore = m.OnDisk();
  ASSERT_TRUE(m.Load());
  cfgsetting& s = vCfgSetting;

  EXPECT_EQ(s.GetVolumeUnit(), 0u);
  EXPECT_FALSE(s.GetUse12HourSetting());
  EXPECT_EQ(s.GetRatioMode(), 0);
  EXPECT_EQ(s.GetInterfaceMode(), 1);
  EXPECT_FALSE(s.GetCustBg());
  EXPECT_TRUE(s.GetNutritionEnabled());
  EXPECT_TRUE(s.GetSSEnabled());
  EXPECT_FALSE(s.GetAutoSleepEnabled());
  EXPECT_TRUE(s.GetBrandToEnabled());
  EXPECT_TRUE(s.GetDispenseToEnabled());
  // Times are in milliseconds: one minute for the screen saver, two hours for auto sleep, then 5
  // and 30 seconds.
  EXPECT_EQ(s.GetSSTime(), 60000u);
  EXPECT_EQ(s.GetAutoSleepTime(), 7200000u);
  EXPECT_EQ(s.GetBrandToTime(), 5000u);
  EXPECT_EQ(s.GetDispenseToTime(), 30000u);
  for (int l = 0; l < LIGHT_COUNT; ++l)
    for (int st = 0; st < 2; ++st) EXPECT_EQ(s.GetLightLevel(l, st), 100u);
  // The index follows the size nodes s, m, l, x, so 730 at index 3 is the value the repaired
  // x/pour node shows below.
  const float POURS[4] = {248, 343, 493, 730};
  for (uint32_t z = 0; z < 4; ++z) {
    EXPECT_FLOAT_EQ(s.GetPortion(z).m_fPour, POURS[z]);
    EXPECT_FLOAT_EQ(s.GetPortion(z).m_fSettle, 0);
    EXPECT_TRUE(s.IsPortionEnabled(z));
  }
  EXPECT_EQ(s.GetRibbon(LIGHT_RIBBON, UI_IDLE).GetBrightness(), 100u);
  EXPECT_EQ(s.GetRibbon(LIGHT_RIBBON, UI_IDLE).GetSpeed(), 20u);
  EXPECT_EQ(s.GetRibbon(LIGHT_RIBBON, UI_IDLE).GetActive(), 1u);
  EXPECT_FLOAT_EQ(s.GetPricingTick(), 10);
  EXPECT_FLOAT_EQ(s.GetDrinkUnit(), 10);
  EXPECT_EQ(s.GetDrinkGlobalPrice().GetCount(), 0);
  for (uint32_t i = 0; i < SO_COUNT; ++i) EXPECT_EQ(s.GetSOMask(i), 0u);

  // Repairs in memory.
  EXPECT_EQ(Text(L"/settings/modes/ratio"), "no ice");
  EXPECT_EQ(Text(L"/settings/modes/interface"), "crew");
  for (const wchar_t* psz : {L"screen", L"nozzle", L"ribbon", L"accscreen"})
    EXPECT_EQ(Text((widestr(L"/settings/lighting/") + psz + L"/idle").c_str()), "100");
  EXPECT_EQ(Text(L"/settings/portions/x/pour"), "730");
  EXPECT_EQ(Text(L"/settings/portions/s/settle"), "0");
  EXPECT_EQ(Text(L"/settings/portions/l/topoff"), "0");
  EXPECT_EQ(Count(L"/settings/so/*"), 10);
  EXPECT_EQ(Text(L"/settings/so/so10"), "");
  EXPECT_EQ(Count(L"/settings/ssdayparts"), 1);
  EXPECT_EQ(Count(L"/settings/valves/valve"), static_cast<int>(vCfgModel.GetValveCount()));
  // XPath counts from 1, so valve[10] belongs to the valve with index 9.
  EXPECT_EQ(Text(L"/settings/valves/valve[10]/physical"), "N1");
  EXPECT_EQ(Text(L"/settings/waterbtns/soda"), "");
  EXPECT_EQ(Text(L"/settings/waterbtns/water"), "");
  EXPECT_EQ(m.OnDisk(), sBefore);

  // What the load tells the rest of the system.
  EXPECT_EQ(pagesrec::CountEvents(notifycode::UNITS), 1u);
  EXPECT_EQ(pagesrec::CountEvents(notifycode::VALVES), 1u);
  // Setting the main page has to be the last recorded call, after the unit and valve events.
  EXPECT_TRUE(pagesrec::Calls().back().bSetMainPage);
  EXPECT_EQ(dlogrec::Count("SendConfiguration"), 1u);
}

TEST(CfgSettingLoad, MissingFileGivesNewDocument) {
  cfgtest::machine m("conf-fcv.xml");
  ASSERT_TRUE(m.Load());
  EXPECT_EQ(Count(L"/settings/valves/valve"), 6);
  // With no file on disk the load still succeeds and creates the valve elements in memory; the
  // file first appears with the save.
  EXPECT_EQ(m.OnDisk(), "");
  EXPECT_TRUE(vCfgSetting.Save());
  EXPECT_NE(m.OnDisk().find("<physical>FF2</physical>"), std::string::npos);
  // The save leaves the finished file alone in its folder.
  filesysdiritt* pDir = filesys::OpenDir(filesys::GetPath(FSDIR_DATA, nullptr, nullptr, false));
  ASSERT_NE(pDir, nullptr);
  widestr name;
  bool bIsDir = false;
  std::vector<std::string> vNames;
  // The listing also yields the two dot entries, which are skipped. What remains must be
  // settings.xml alone, so a leftover temporary file would fail the test.
  while (pDir->Next(name, bIsDir))
    if (name != L"." && name != L"..") vNames.push_back(Utf8(name));
  // The caller owns the iterator returned by OpenDir.
  delete pDir;
  EXPECT_EQ(vNames, std::vector<std::string>{"settings.xml"});
  // The load sent the configuration once and the save sent it again.
  EXPECT_EQ(dlogrec::Count("SendConfiguration"), 2u);
}

// Documents from a stick that are no proper settings: the load goes on with
// every valve bound, never ending the process.
TEST(CfgSettingLoad, ForeignRootOrSplitValveListStillLoads) {
  struct row {
    const char* pszName;
    const char* pszDoc;
  };
  const row rows[] = {
      {"another root", "<config><valves><valve><physical>FF1</physical></valve></valves></config>"},
      {"two valve lists",
       "<settings><valves><valve><physical>FF1</physical><ratio>4.5</ratio></valve>"
       "<valve><physical>FF2</physical></valve></valves>"
       "<valves><valve><physical>FF3</physical></valve></valves></settings>"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.pszName);
    // A new machine for each row keeps the document of one row from reaching the next.
    cfgtest::machine m("conf-fcv.xml");
    m.PutSettings(r.pszDoc);
    ASSERT_TRUE(m.Load());
    // An index of 0 or more means that the valve record is bound to an element of the document.
    // That must hold for all six valves, although these documents name at most three.
    for (uint32_t u = 0; u < vCfgModel.GetValveCount(); ++u) EXPECT_GE(vCfgSetting.GetValve(u).GetIndex(), 0) << u;
    // Saving and loading again proves that the repaired document is itself acceptable input.
    ASSERT_TRUE(vCfgSetting.Save());
    ASSERT_TRUE(m.Load()) << "the saved file loads again";
    for (uint32_t u = 0; u < vCfgModel.GetValveCount(); ++u) EXPECT_GE(vCfgSetting.GetValve(u).GetIndex(), 0) << u;
  }
}

// Clamps, defaults and repairs of a document full of bad values.
TEST(CfgSettingLoad, ClampsAndRepairs) {
  cfgtest::machine m("conf-mixed.xml");
  m.PutSettings("settings-repairs.xml");
  ASSERT_TRUE(m.Load());
  cfgsetting& s = vCfgSetting;
  // The ribbon is taken by reference, so it reads the state of the global settings and not a
  // snapshot.
  cfgrgbribbon& r = s.GetRibbon(LIGHT_RIBBON, UI_IDLE);

  // Integers, floats and flags are all compared as double, which holds the values in this table
  // exactly and lets one loop check them.
  struct row {
    const char* pszWhat;
    double dGot, dWant;
  };
  // Bad values meet two fates. Some are moved to the nearest limit, such as the auto sleep time
  // raised to 10000 or the m pour cut to 9999; others fall back to the default, such as the
  // negative brand timeout to 5000 and the dispense timeout beyond a day to 30000. In the sensor
  // masks bit 0 is CO2 and bit i + 1 is valve i, so so1 targets CO2 and valve 0, and so3 with bit
  // 5 targets valve 4.
  const row ROWS[] = {
      {"unit", double(s.GetVolumeUnit()), 0},
      {"ratio mode", double(s.GetRatioMode()), 0},
      {"interface", double(s.GetInterfaceMode()), 1},
      {"screen idle", double(s.GetLightLevel(0, 0)), 2},
      {"screen dispense", double(s.GetLightLevel(0, 1)), 2},
      {"nozzle idle", double(s.GetLightLevel(1, 0)), 100},
      {"nozzle dispense", double(s.GetLightLevel(1, 1)), 40},
      {"ribbon idle", double(s.GetLightLevel(2, 0)), 100},
      {"ribbon dispense", double(s.GetLightLevel(2, 1)), 100},
      {"ribbon brightness", double(r.GetBrightness()), 100},
      {"ribbon speed", double(r.GetSpeed()), 20},
      {"ribbon type", double(r.GetType()), 0},
      {"ribbon active", double(r.GetActive()), 1},
      {"ribbon colour 1", double(r.GetColor(1).m_dwRgb), 0x00FF00},
      {"ribbon colour 2", double(r.GetColor(2).m_dwRgb), 0},
      {"ss one day", double(s.GetSSTime()), 86400000},
      {"autosleep low", double(s.GetAutoSleepTime()), 10000},
      {"brandto negative", double(s.GetBrandToTime()), 5000},
      {"dispenseto beyond a day", double(s.GetDispenseToTime()), 30000},
      {"m pour", double(s.GetPortion(1).m_fPour), 9999},
      {"m settle", double(s.GetPortion(1).m_fSettle), 30},
      {"m topoff", double(s.GetPortion(1).m_fTopoff), 0},
      {"l pour", double(s.GetPortion(2).m_fPour), 500},
      {"x topoff", double(s.GetPortion(3).m_fTopoff), 10},
      {"x enabled", double(s.IsPortionEnabled(3)), 0},
      {"tick", double(s.GetPricingTick()), 10},
      {"unit volume", double(s.GetDrinkUnit()), 2.5},
      {"global price", double(s.GetDrinkGlobalPrice().GetCount()), 0},
      {"transaction fee", double(s.GetTransFee().GetCount()), 350000},
      {"so1", double(s.GetSOMask(0)), double(1 | (1u << 1))},
      {"so2", double(s.GetSOMask(1)), 0},
      {"so3", double(s.GetSOMask(2)), double(1u << 5)},
      {"dayparts", double(s.GetSSDPCount()), 2},
      {"soda button", double(s.GetWaterBtnValve(0)), -1},
      {"water button", double(s.GetWaterBtnValve(1)), 1},
  };
  for (const row& w : ROWS) EXPECT_DOUBLE_EQ(w.dGot, w.dWant) << w.pszWhat;

  // Unusable mode texts are replaced in the document as well, unlike the clamped numbers below,
  // which keep their stored text.
  EXPECT_EQ(Text(L"/settings/modes/ratio"), "no ice");
  EXPECT_EQ(Text(L"/settings/modes/interface"), "crew");
  EXPECT_EQ(Text(L"/settings/lighting/screen/idle"), "1");  // raised to 2, not written
  EXPECT_EQ(Text(L"/settings/lighting/nozzle/idle"), "100");
  EXPECT_EQ(Text(L"/settings/portions/l/pour"), "500");
  EXPECT_EQ(Text(L"/settings/portions/l/settle"), "");
  // The getter returns 9999 while the node still says 12000, so a clamp during the load does not
  // mark or change the document.
  EXPECT_EQ(Text(L"/settings/portions/m/pour"), "12000");
  // The older sensor form becomes a valve child; a sensor without known targets is emptied.
  EXPECT_EQ(Text(L"/settings/so/so3/valve"), "B2");
  EXPECT_EQ(Text(L"/settings/so/so3/text()"), "<none>");
  EXPECT_EQ(Count(L"/settings/so/so2/*"), 0);
  // Unknown, nameless and second elements for a valve are dropped.
  EXPECT_EQ(Count(L"/settings/valves/valve"), 10);
  EXPECT_EQ(Count(L"/settings/valves/valve[physical='W1']"), 1);
  EXPECT_EQ(Count(L"/settings/valves/valve[physical='GHOST']"), 0);
  EXPECT_EQ(Text(L"/settings/waterbtns/soda"), "");  // not a water valve
  widestr file;
  bool bActive = false;
  uint32_t uFrom = 0, uTo = 0;
  s.GetSSDP(0, file, bActive, uFrom, uTo);
  EXPECT_EQ(Utf8(file), "morning.txt");
  EXPECT_TRUE(bActive);
  // Day part times become seconds since midnight: 6:30:00 is 23400 and 11:00:15 is 39615.
  EXPECT_EQ(uFrom, 6u * 3600 + 30 * 60);
  EXPECT_EQ(uTo, 11u * 3600 + 15);
  s.GetSSDP(1, file, bActive, uFrom, uTo);
  EXPECT_EQ(Utf8(file), "night.txt");
  EXPECT_FALSE(bActive);
  EXPECT_EQ(uFrom, 0u);
}

// Each setter writes its node at once, and writes nothing when the value
// does not change.
TEST(CfgSettingSetters, WriteOnceAndOnlyOnChange) {
  cfgtest::machine m("conf-mixed.xml");
  m.PutSettings("settings-root-only.xml");
  ASSERT_TRUE(m.Load());
  cfgsetting& s = vCfgSetting;
  // Without this the custbg row would fail, because SetCustBg refuses to switch on a background
  // that is not available.
  vCfgSetting.SetCustBgAvailable(true);
  struct row {
    const char* pszWhat;
    std::function<void()> fnSet;
    const wchar_t* pszPath;
    const char* pszText;
  };
  // A price counts millionths of the currency unit, so 1250000 is written as 1.25.
  const price P125(1250000);
  // The lambdas run in table order on the same settings, so later rows start from what earlier
  // ones left. Several inputs lie outside the range and the expected text is the limit: 45 seconds
  // of settling becomes 30, a timeout of 10 becomes 1000. Switches are stored as empty elements,
  // some of them in the negative, so turning nutrition off creates nonutrition. A negative fee
  // counts as 0, which leaves no node at all.
  const row ROWS[] = {
      {"ratio", [&] { s.SetRatioMode(1); }, L"/settings/modes/ratio", "ice"},
      {"interface", [&] { s.SetInterfaceMode(0); }, L"/settings/modes/interface", "self"},
      {"custbg", [&] { s.SetCustBg(true); }, L"/settings/modes/custbg", ""},
      {"nutrition", [&] { s.SetNutritionEnabled(false); }, L"/settings/modes/nonutrition", ""},
      {"noss", [&] { s.SetSSEnabled(false); }, L"/settings/modes/noss", ""},
      {"autosleep", [&] { s.SetAutoSleepEnabled(true); }, L"/settings/modes/autosleep", ""},
      {"nobrandto", [&] { s.SetBrandToEnabled(false); }, L"/settings/modes/nobrandto", ""},
      {"ss low", [&] { s.SetSSTime(5000); }, L"/settings/timing/ss", "10000"},
      {"autosleep high", [&] { s.SetAutoSleepTime(100000000); }, L"/settings/timing/autosleep", "86400000"},
      {"brandto", [&] { s.SetBrandToTime(10); }, L"/settings/timing/brandto", "1000"},
      {"settle", [&] { s.SetPortionValue(1, 1, 45); }, L"/settings/portions/m/settle", "30"},
      {"pour", [&] { s.SetPortionValue(1, 0, -2); }, L"/settings/portions/m/pour", "0"},
      {"topoff", [&] { s.SetPortionValue(3, 2, 12.5f); }, L"/settings/portions/x/topoff", "12.5"},
      {"disabled", [&] { s.SetPortionEnabled(0, false); }, L"/settings/portions/s/disabled", ""},
      {"light low", [&] { s.SetLightLevel(1, 1, -7); }, L"/settings/lighting/nozzle/dispense", "0"},
      {"light", [&] { s.SetLightLevel(3, 0, 55); }, L"/settings/lighting/accscreen/idle", "55"},
      {"light high", [&] { s.SetLightLevel(3, 0, 250); }, L"/settings/lighting/accscreen/idle", "100"},
      {"unit", [&] { s.SetVolumeUnit(1); }, L"/settings/units/volume", "US"},
      {"12 hour", [&] { s.SetUse12Hour(true); }, L"/settings/formats/time/use12hour", ""},
      {"global price", [&] { s.SetDrinkGlobalPrice(P125); }, L"/settings/pricing/drink/global", "1.25"},
      {"fee negative", [&] { s.SetTransFee(price(-5)); }, L"/settings/pricing/transfee", "<none>"},
      {"drink unit", [&] { s.SetDrinkUnit(0.1f); }, L"/settings/pricing/drink/unit", "0.5"},
      {"tick", [&] { s.SetPricingTick(5000); }, L"/settings/pricing/tick", "3000"},
      {"usecustom", [&] { s.SetSSDPUseCustom(true); }, L"/settings/ssdayparts/usecustom", ""},
      {"brightness", [&] { s.GetRibbon(2, 0).SetBrightness(150); }, L"/settings/lighting/rgbribbon/idle/brightness",
       "100"},
      {"speed", [&] { s.GetRibbon(2, 0).SetSpeed(30); }, L"/settings/lighting/rgbribbon/idle/speed", "30"},
      {"type", [&] { s.GetRibbon(2, 0).SetType(1); }, L"/settings/lighting/rgbribbon/idle/type", "sequence"},
      {"active", [&] { s.GetRibbon(2, 0).SetActive(3); }, L"/settings/lighting/rgbribbon/idle/sequence[1]/active",
       "3"},
  };
  // Every setter runs twice. The whole serialized document is compared after the second run, so a
  // duplicate node or a rewrite anywhere would show. This also holds for clamped input: the second
  // 45 is cut to 30 and equals what is already stored.
  for (const row& r : ROWS) {
    SCOPED_TRACE(r.pszWhat);
    r.fnSet();
    EXPECT_EQ(Text(r.pszPath), r.pszText);
    const std::string sAfter = cfgtest::Serialize();
    r.fnSet();
    EXPECT_EQ(cfgtest::Serialize(), sAfter);
  }
  EXPECT_EQ(s.GetSSTime(), 10000u);
  EXPECT_EQ(s.GetTransFee().GetCount(), 0);  // a negative price is 0
  EXPECT_FLOAT_EQ(s.GetPortion(1).m_fSettle, 30);
  EXPECT_EQ(s.GetLightLevel(1, 1), 0u);
  EXPECT_EQ(pagesrec::CountEvents(notifycode::UNITS), 3u);  // load, unit, clock
  // None of the setters touches the disk; only Save does.
  EXPECT_EQ(m.OnDisk(), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<settings/>\n");
}

// What a setter accepts survives a save and a reload unchanged.
TEST(CfgSettingSetters, BoundsSurviveSaveAndReload) {
  cfgtest::machine m("conf-mixed.xml");
  ASSERT_TRUE(m.Load());
  cfgsetting& s = vCfgSetting;
  // The longest allowed delay has to pass both the setter and the check during the load. If the
  // loader treated the limit as too large, these times would come back as their defaults.
  s.SetSSTime(CFG_MAX_DELAY_MS);
  s.SetAutoSleepTime(CFG_MAX_DELAY_MS);
  s.SetBrandToTime(CFG_MAX_DELAY_MS);
  s.SetDispenseToTime(CFG_MAX_DELAY_MS);
  s.SetLightLevel(0, 1, 0);
  s.SetLightLevel(2, 1, 100);
  // Stored as 0, since prices do not go below zero.
  s.SetDrinkGlobalPrice(price(-1));
  s.SetTransFee(price(990000));
  s.SetPortionValue(0, 0, 9999);
  ASSERT_TRUE(s.Save());
  // Loading again replaces the values in memory, so the checks below see only what went through
  // the file.
  ASSERT_TRUE(m.Load());
  EXPECT_EQ(s.GetSSTime(), CFG_MAX_DELAY_MS);
  EXPECT_EQ(s.GetAutoSleepTime(), CFG_MAX_DELAY_MS);
  EXPECT_EQ(s.GetBrandToTime(), CFG_MAX_DELAY_MS);
  EXPECT_EQ(s.GetDispenseToTime(), CFG_MAX_DELAY_MS);
  EXPECT_EQ(s.GetLightLevel(0, 1), 0u);
  EXPECT_EQ(s.GetLightLevel(2, 1), 100u);
  EXPECT_EQ(s.GetDrinkGlobalPrice().GetCount(), 0);
  EXPECT_EQ(s.GetTransFee().GetCount(), 990000);
  EXPECT_FLOAT_EQ(s.GetPortion(0).m_fPour, 9999);
}

// A reload discards unsaved changes; the records are bound to the new
// document before the old one is freed (the sanitizer sees any stale read).
TEST(CfgSettingLoad, ReloadDiscardsUnsavedChanges) {
  cfgtest::machine m("conf-mixed.xml");
  ASSERT_TRUE(m.Load());
  cfgsetting& s = vCfgSetting;
  // The first pair of changes is saved; the second pair and the ribbon speed exist only in memory
  // when the document is loaded again.
  s.SetRatioMode(1);
  s.GetValve(cfgtest::Valve(L"B1")).SetManagerSO(cfgvalve::SO_OUT);
  ASSERT_TRUE(s.Save());
  s.SetRatioMode(0);
  s.GetValve(cfgtest::Valve(L"B1")).SetManagerSO(cfgvalve::SO_READY);
  s.GetRibbon(2, 0).SetSpeed(77);
  ASSERT_TRUE(m.Load());
  EXPECT_EQ(s.GetRatioMode(), 1);
  EXPECT_EQ(s.GetValve(cfgtest::Valve(L"B1")).GetManagerSO(), cfgvalve::SO_OUT);
  // The speed was never saved, so it returns to the default of 20.
  EXPECT_EQ(s.GetRibbon(2, 0).GetSpeed(), 20u);
  // Writing after the reload shows that the valve record points into the new document. The live
  // node says auto while the file keeps out, because nothing has been saved since.
  s.GetValve(cfgtest::Valve(L"B1")).SetManagerSO(cfgvalve::SO_AUTO);
  EXPECT_EQ(Text(cfgtest::ValvePath(L"B1", L"managerso").c_str()), "auto");
  EXPECT_NE(m.OnDisk().find("<managerso>out</managerso>"), std::string::npos);
}

TEST(CfgSettingSetters, RibbonColours) {
  cfgtest::machine m("conf-mixed.xml");
  // One colour is stored but three are active, so the colour list is shorter than the active count
  // when the test begins.
  m.PutSettings(
      "<settings><lighting><rgbribbon><idle><sequence><color>#102030</color><active>3</active></sequence>"
      "</idle></rgbribbon></lighting></settings>");
  ASSERT_TRUE(m.Load());
  cfgrgbribbon& r = vCfgSetting.GetRibbon(LIGHT_RIBBON, UI_IDLE);
  EXPECT_EQ(r.GetColor(0).m_dwRgb, 0x102030u);
  EXPECT_TRUE(r.SetColor(3, rgbcolor::FromRgb(1, 2, 3)));  // the active count itself is allowed
  // Setting index 3 on a list of one colour extends it to four entries, with indexes 1 and 2
  // filled in between.
  EXPECT_EQ(r.GetColorCount(), 4u);
  EXPECT_EQ(r.GetColor(1).m_dwRgb, 0u);  // extended with black
  EXPECT_EQ(Text(L"/settings/lighting/rgbribbon/idle/sequence[1]/color[4]"), "#010203");
  // Index 4 lies above the active count of 3 and is refused, and so is an active count of 0; both
  // leave the ribbon as it was.
  EXPECT_FALSE(r.SetColor(4, rgbcolor()));
  EXPECT_FALSE(r.SetActive(0));
  EXPECT_EQ(r.GetActive(), 3u);
  ASSERT_TRUE(vCfgSetting.Save());
  ASSERT_TRUE(m.Load());
  EXPECT_EQ(vCfgSetting.GetRibbon(LIGHT_RIBBON, UI_IDLE).GetColor(3).m_dwRgb, 0x010203u);
  EXPECT_EQ(vCfgSetting.GetRibbon(LIGHT_RIBBON, UI_IDLE).GetColorCount(), 4u);
}

TEST(CfgSettingModes, InterfaceLockAndCustomBackground) {
  cfgtest::machine m("conf-mixed.xml");
  ASSERT_TRUE(m.Load());
  cfgsetting& s = vCfgSetting;
  // Lock 2 holds the crew mode (1) and lock 1 holds the self mode (0). While a lock is set,
  // choosing the other mode fails and returns false.
  s.SetInterfaceLock(2);
  EXPECT_FALSE(s.SetInterfaceMode(0));
  EXPECT_EQ(s.GetInterfaceMode(), 1);
  EXPECT_FALSE(s.CanSelectSelf());
  // Changing the lock switches the mode at once and writes it to the document, without a separate
  // call to SetInterfaceMode.
  s.SetInterfaceLock(1);
  EXPECT_EQ(s.GetInterfaceMode(), 0);
  EXPECT_EQ(Text(L"/settings/modes/interface"), "self");
  EXPECT_FALSE(s.CanSelectCrew());
  ASSERT_TRUE(m.Load());  // the lock overrides the stored mode
  EXPECT_EQ(s.GetInterfaceMode(), 0);

  images::Init();  // a fresh image library holds the background
  // Describes the custom image slot as directory kind and file name, so one string comparison
  // covers both.
  auto Background = [] {
    const imgdesc* pDesc = images::GetImageDesc(IMGCAT_CUSTOM, 0);
    return pDesc ? std::to_string(pDesc->uDirKind) + ":" + Utf8(pDesc->name) : std::string("unset");
  };
  const std::string sBefore = Background();
  // A refused request must leave the image slot alone as well as the setting.
  EXPECT_FALSE(s.SetCustBg(true));  // not available
  EXPECT_FALSE(s.GetCustBg());
  EXPECT_EQ(Background(), sBefore);
  s.SetCustBgAvailable(true);
  EXPECT_TRUE(s.SetCustBg(true));
  EXPECT_EQ(Background(), std::to_string(FSDIR_DATAIMAGES) + ":background.png");
  // Withdrawing the background clears the setting, deletes its node and points the image slot back
  // to the custom folder with an empty name.
  s.SetCustBgAvailable(false);  // switches it off
  EXPECT_FALSE(s.GetCustBg());
  EXPECT_EQ(Text(L"/settings/modes/custbg"), "<none>");
  EXPECT_EQ(Background(), std::to_string(FSDIR_CUSTOM) + ":");
  images::Shutdown();
}

TEST(CfgSettingModes, LocaleAndClock) {
  // The ids must be known before the load, which looks up the stored "fr" among them. Index 0 is
  // the default, so us, fr and de are locales 1, 2 and 3.
  cfglocaleseam::SetIds({L"us", L"fr", L"de"});
  cfgtest::machine m("conf-mixed.xml");
  m.PutSettings("<settings><locale>fr</locale><formats><time><use12hour/></time></formats></settings>");
  ASSERT_TRUE(m.Load());
  cfgsetting& s = vCfgSetting;
  EXPECT_EQ(s.GetLocale(), 2u);
  EXPECT_EQ(vCfgLocale.GetCurrentLocale(), 2u);
  pagesrec::Clear();
  s.SetLocale(0, true);  // the default: node deleted, first locale selected
  EXPECT_EQ(Text(L"/settings/locale"), "<none>");
  EXPECT_EQ(vCfgLocale.GetCurrentLocale(), 1u);
  // The recorder was cleared just before, so both events come from the single SetLocale call.
  EXPECT_EQ(pagesrec::CountEvents(notifycode::LANGUAGE), 2u);
  s.SetLocale(3, false);
  // The document stores the id of the locale and not its index.
  EXPECT_EQ(Text(L"/settings/locale"), "de");

  vPhraseTable.BindStatic(PHRASE_LANGUAGES);
  // The language is set directly in the phrase table, because the clock format follows the current
  // language there. 46800 seconds are 13 hours, shown as 1:00PM in English and 13:00 in French.
  vPhraseTable.SetLanguage(vPhraseTable.FindLanguage(L"en"));
  EXPECT_TRUE(s.GetUse12Hour());
  EXPECT_EQ(Utf8(util::TimeOfDayToText(46800, false)), "1:00PM");
  vPhraseTable.SetLanguage(vPhraseTable.FindLanguage(L"fr"));
  EXPECT_EQ(Utf8(util::TimeOfDayToText(46800, false)), "13:00");
  // The stored choice stays on in French; only the effective value changes, so going back to
  // English would bring the 12-hour clock back.
  EXPECT_TRUE(s.GetUse12HourSetting());
  EXPECT_FALSE(s.GetUse12Hour());  // French has no 12-hour clock
  EXPECT_EQ(s.GetVolumeUnitText(1), 187u);
}

TEST(CfgSettingDayparts, StoreAndRemove) {
  cfgtest::machine m("conf-mixed.xml");
  // Both elements carry the same name, which holds both kinds of quote mark. An XPath 1.0 literal
  // cannot escape quotes, so such a name does not fit into a simple path expression.
  m.PutSettings(
      "<settings><ssdayparts><daypart><file>a\"b's.txt</file></daypart>"
      "<daypart><file>a\"b's.txt</file></daypart></ssdayparts></settings>");
  ASSERT_TRUE(m.Load());
  cfgsetting& s = vCfgSetting;
  EXPECT_EQ(s.GetSSDPCount(), 2u);
  s.StoreSSDP(L"late.txt", true, 22 * 3600, 23 * 3600 + 59 * 60 + 5);
  EXPECT_EQ(Text(L"/settings/ssdayparts/daypart[file='late.txt']/to"), "23:59:05");
  EXPECT_EQ(Count(L"/settings/ssdayparts/daypart[file='late.txt']/active"), 1);
  // Storing a known file name updates its element in place. The count stays at one, the active
  // mark goes away and the times are replaced.
  s.StoreSSDP(L"late.txt", false, 60, 120);
  EXPECT_EQ(Count(L"/settings/ssdayparts/daypart[file='late.txt']"), 1);
  EXPECT_EQ(Count(L"/settings/ssdayparts/daypart[file='late.txt']/active"), 0);
  EXPECT_EQ(Text(L"/settings/ssdayparts/daypart[file='late.txt']/from"), "00:01:00");
  // The variable starts as true, so the false expected below must have been written by the lookup.
  bool bActive = true;
  uint32_t uFrom = 0, uTo = 0;
  EXPECT_TRUE(s.FindSSDP(L"late.txt", bActive, uFrom, uTo));
  EXPECT_FALSE(bActive);
  EXPECT_EQ(uTo, 120u);
  // A name with both quote marks: one entry goes, both elements go.
  s.RemoveSSDP(L"a\"b's.txt");
  // There were three entries with late.txt, and one removal leaves two. The document also had
  // three elements, but both with the quoted name are gone, which leaves one.
  EXPECT_EQ(s.GetSSDPCount(), 2u);
  EXPECT_EQ(Count(L"/settings/ssdayparts/daypart"), 1);
}

TEST(CfgSettingSoldOut, TargetsAndNodes) {
  cfgtest::machine m("conf-mixed.xml");
  ASSERT_TRUE(m.Load());
  cfgsetting& s = vCfgSetting;
  const int32_t iB2 = cfgtest::Valve(L"B2");
  // Target -1 stands for CO2 and any other target is a valve index.
  s.SetSOTarget(1, -1, true);
  s.SetSOTarget(1, iB2, true);
  s.SetSOTarget(1, iB2, true);
  s.SetSOTarget(1, 40, true);  // beyond the valves: ignored
  // B2 has index 4 here, so the mask is 1 + 32 = 33. The shift uses a 64-bit one because 32 valves
  // plus CO2 need 33 bits. Setting B2 twice adds neither a bit nor a second node.
  EXPECT_EQ(s.GetSOMask(1), 1u | (1ull << (iB2 + 1)));
  EXPECT_TRUE(s.IsSOTarget(1, iB2));
  EXPECT_EQ(Count(L"/settings/so/so2/valve"), 1);
  EXPECT_EQ(Count(L"/settings/so/so2/co2"), 1);
  ASSERT_TRUE(s.Save());
  ASSERT_TRUE(m.Load());
  EXPECT_EQ(s.GetSOMask(1), 1u | (1ull << (iB2 + 1)));
  s.SetSOTarget(1, -1, false);
  s.SetSOTarget(1, iB2, false);
  EXPECT_EQ(s.GetSOMask(1), 0u);
  // Taking away the last target empties the sensor element.
  EXPECT_EQ(Count(L"/settings/so/so2/*"), 0);
  s.SetSOTarget(4, 0, true);
  s.ClearSOTargets();
  EXPECT_EQ(s.GetSOMask(4), 0u);
  // Clearing removes the targets inside the ten sensor elements but keeps the elements themselves.
  EXPECT_EQ(Count(L"/settings/so/*"), 10);
  EXPECT_EQ(Count(L"/settings/so/*/*"), 0);

  // The list of possible targets starts with CO2, so position 0 gives -1 and position 3 gives
  // valve 2.
  EXPECT_EQ(s.GetSOTargetCount(), vCfgModel.GetValveCount() + 1);
  EXPECT_EQ(s.GetSOTarget(0), -1);
  EXPECT_EQ(s.GetSOTarget(3), 2);
  EXPECT_EQ(cfgsetting::GetSOTargetBit(-1), 1u);
  EXPECT_EQ(cfgsetting::GetSOTargetBit(4), 1u << 5);
  // A number below -1 is no target and has no bit.
  EXPECT_EQ(cfgsetting::GetSOTargetBit(-2), 0u);
  // The CO2 name comes from the phrase table, so the table has to be bound before the names are
  // read.
  vPhraseTable.BindStatic(PHRASE_LANGUAGES);
  EXPECT_EQ(Utf8(s.GetSOTargetName(-1)), "CO2 Low");
  EXPECT_EQ(Utf8(s.GetSOTargetName(3)), "");
}

TEST(CfgSettingDeathTest, IndexBounds) {
  // Assertion messages go through syslog; LOG_PERROR also sends them to stderr, where EXPECT_DEATH
  // looks.
  openlog("cfgsetting_test", LOG_PERROR, LOG_USER);
  cfgtest::machine m("conf-fcv.xml");
  ASSERT_TRUE(m.Load());
  cfgsetting& s = vCfgSetting;
  // This configuration has six valves, so 6 is the first index out of range. The expected text is
  // a regular expression, which is why the parentheses are escaped. Each statement runs in a child
  // process, so the settings of the test itself stay usable for the next line.
  EXPECT_DEATH(s.GetValve(6), "Assertion failure uIdx<vCfgModel.GetValveCount\\(\\)");
  EXPECT_DEATH(s.GetSOMask(10), "Assertion failure uSO<SO_COUNT");
  EXPECT_DEATH(s.SetPortionValue(1, 3, 1), "Assertion failure uStep<3");
  EXPECT_DEATH(s.GetLightLevel(4, 0), "Assertion failure iLight<LIGHT_COUNT");
  // Only the ribbon light has a colour record, so even a valid light index such as 1 is refused.
  EXPECT_DEATH(s.GetRibbon(1, 0), "Assertion failure iLight==LIGHT_RIBBON");
  EXPECT_DEATH(s.SetUIMode(1), "Assertion failure uIdx<PAGES_MAIN_COUNT");
  EXPECT_DEATH(s.GetWaterBtnValve(2), "Assertion failure uIdx<2");
}

}  // namespace
