/*
 * Checks how valve records are loaded from the settings, how their setters keep record, document
 * and controller in step, and how the water and button tables follow from the valves. A test
 * builds a machine from a conf.xml, optionally writes a settings.xml, calls Load, and then
 * compares the records in vCfgSetting with the text of the live document. Some also save and load
 * again to see what survives on disk. Model and settings are process-wide objects, so tables of
 * cases that need a fresh start run each row in a forked child and report through its exit code.
 */
#include "cfgvalve.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <syslog.h>
#include <unistd.h>

#include <cmath>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "cfgsetting.h"
#include "cfgtestenv.h"
#include "dispctllib/ctl.h"
#include "images.h"
#include "pages.h"
#include "support/pagesrec.h"
#include "winman/notifycode.h"

using cfgtest::Count;
using cfgtest::Text;
using cfgtest::Valve;
using cfgtest::ValvePath;

namespace {

// A conf.xml of valves named V0, V1, ... from words "water FCV carb",
// "brand QZK", "flavor FCV": every valve is wired for its technology.
std::string Conf(const std::vector<std::string>& vValves) {
  // The result starts with "<", which makes the machine constructor take it as literal text and
  // not as a fixture name.
  std::ostringstream o;
  o << "<machine><valves>";
  int iLogical = 0;
  for (size_t i = 0; i < vValves.size(); ++i) {
    // Words are read in order, and one that is missing leaves its string empty. "brand FCV"
    // therefore has no water kind, and the element is left out further down.
    std::istringstream in(vValves[i]);
    std::string sType, sTech, sWater;
    in >> sType >> sTech >> sWater;
    o << "<valve><physical>V" << i << "</physical><logical>" << iLogical++ << "</logical>";
    // A QZK valve that is not a water valve takes two logical numbers, which shifts all later
    // ones. For "brand QZK" followed by "water FCV carb", V0 gets 0 and 1 and V1 gets 2.
    if (sTech == "QZK" && sType != "water") o << "<logical2>" << iLogical++ << "</logical2>";
    o << "<type>" << sType << "</type><tech>" << sTech << "</tech>";
    if (!sWater.empty()) o << "<water>" << sWater << "</water>";
    o << "</valve>";
  }
  o << "</valves></machine>";
  return o.str();
}

// Also starts with "<", so PutSettings writes it as it stands.
std::string Settings(const std::string& sValves) { return "<settings><valves>" + sValves + "</valves></settings>"; }

// References a brand holds in the image sets of its graphics: the same in
// every set of the mask, -1 when the sets disagree or none exists.
int BrandRefs(uint32_t uBrand) {
  int iRefs = -1;
  // Walks the single bits up to the highest one in the mask; each bit that is set is itself the
  // category number given to GetSet. Bits outside the mask and sets that do not exist are skipped.
  for (uint32_t uBit = 1; uBit <= CFG_BRAND_IMAGE_MASK; uBit <<= 1) {
    dynimgset* pSet = (CFG_BRAND_IMAGE_MASK & uBit) ? images::GetSet(uBit) : nullptr;
    if (!pSet) continue;
    int iSet = static_cast<int>(pSet->Entry(uBrand).uRefCnt);
    // The first set found supplies the count and later ones must equal it, so a reference taken in
    // only some of the sets shows up as -1.
    if (iRefs >= 0 && iSet != iRefs) return -1;
    iRefs = iSet;
  }
  return iRefs;
}

// Returns the live record, so setters called on it act on vCfgSetting itself. The name must exist
// in the loaded conf.xml, since the lookup result is not checked.
cfgvalve& Rec(const wchar_t* pszName) { return vCfgSetting.GetValve(static_cast<uint32_t>(Valve(pszName))); }

std::string At(const wchar_t* pszName, const wchar_t* pszChild) { return Text(ValvePath(pszName, pszChild).c_str()); }

// The loader's defaults and repairs of one valve element, one row each.
TEST(CfgValveLoad, RepairsOfTheElement) {
  struct row {
    const char* pszWhat;
    const char* pszElement;  // children after the physical name
    const wchar_t* pszValve;
    int32_t iFunction;
    float afCal[3];
    float fRatio;
    int32_t iSyrup;
    const wchar_t* pszChild;  // a child checked afterwards
    const char* pszChildText;
  };
  // Only the first calibration value has a default other than 0: with 0, "x" and 4 in the file the
  // record gets 36.97, 0 and 4, and the good third value stays in the document. A calibration
  // whose type or technology differs from the valve's is dropped as a whole. A ratio of 40 is held
  // to 12 in the record while the document keeps "40", but one below 1 loses its element. An
  // unknown brand leaves an empty brand element.
  const row ROWS[] = {
      {"type none", "<type>none</type><brand>cola</brand>", L"B1", cfgvalve::NONE, {0, 0, 0}, 5, -1, L"brand",
       "<none>"},
      {"no type", "<tech>QZK</tech>", L"W2", cfgvalve::WATER, {36.97f, 0, 0}, 5, -1, L"tech", "<none>"},
      {"other configuration's calibration",
       "<calibration><type>flavor</type><tech>FCV</tech><value>9</value></calibration>", L"B1", cfgvalve::BRAND,
       {36.97f, 0, 0}, 5, -1, L"calibration", "<none>"},
      {"two bad values, one good",
       "<calibration><type>brand</type><tech>FCV</tech><value>0</value><value2>x</value2><value3>4</value3>"
       "</calibration>",
       L"B1", cfgvalve::BRAND, {36.97f, 0, 4}, 5, -1, L"calibration/value3", "4"},
      {"all bad with a bad flow meter",
       "<calibration><type>brand</type><tech>QZK</tech><value>-1</value><value2>no</value2><value3/>"
       "<flowmeter>0.01</flowmeter></calibration>",
       L"B2", cfgvalve::BRAND, {0.074f, 0, 0}, 5, -1, L"calibration", "<none>"},
      {"good calibration", "<calibration><type>brand</type><tech>FCV</tech><value>41.5</value></calibration>", L"B1",
       cfgvalve::BRAND, {41.5f, 0, 0}, 5, -1, L"calibration/value", "41.5"},
      // The brand's ratio of 40 replaces it and is held to the limit as well.
      {"ratio below 1", "<brand>orange</brand><ratio>0.5</ratio>", L"B1", cfgvalve::BRAND, {36.97f, 0, 0}, 12,
       cfgtest::ORANGE, L"ratio", "<none>"},
      {"ratio above the limit", "<brand>cola</brand><ratio>40</ratio>", L"B1", cfgvalve::BRAND, {36.97f, 0, 0}, 12,
       cfgtest::COLA, L"ratio", "40"},
      {"unknown brand", "<brand>pepper</brand>", L"B1", cfgvalve::BRAND, {36.97f, 0, 0}, 5, -1, L"brand", ""},
      {"no brand element", "", L"B3", cfgvalve::BRAND, {0, 0, 0}, 5, -1, L"brand", ""},
      {"flavour", "<flavor>cherry</flavor><brand>cola</brand><water>carb</water>", L"F1", cfgvalve::FLAVOR,
       {1.84f, 0, 0}, 20, cfgtest::CHERRY, L"water", "<none>"},
  };
  for (const row& r : ROWS) {
    SCOPED_TRACE(r.pszWhat);
    // What the child loads or changes in the global objects stays in its own copy of the memory,
    // so the parent remains untouched for the next row.
    pid_t pid = fork();  // each row on a fresh model and settings
    if (pid == 0) {
      cfgtest::machine m("conf-mixed.xml");
      const std::string sName = widestr(r.pszValve).ToUtf8().c_str();
      m.PutSettings(Settings("<valve><physical>" + sName + "</physical>" + r.pszElement + "</valve>"));
      bool bOk = m.Load();
      cfgvalve& v = Rec(r.pszValve);
      // The checks are gathered in a bool because a failure recorded by the test framework in the
      // child would not reach the parent; only the exit code does.
      bOk = bOk && v.GetFunction() == r.iFunction && v.GetSyrup() == r.iSyrup &&
            std::abs(v.GetRatio() - r.fRatio) < 1e-4f && At(r.pszValve, r.pszChild) == r.pszChildText;
      for (uint32_t i = 0; i < 3; ++i) bOk = bOk && std::abs(v.GetCalibration(i) - r.afCal[i]) < 1e-4f;
      if (!bOk)
        fprintf(stderr, "function %d syrup %d ratio %g cal %g %g %g child \"%s\"\n", v.GetFunction(), v.GetSyrup(),
                v.GetRatio(), v.GetCalibration(0), v.GetCalibration(1), v.GetCalibration(2),
                At(r.pszValve, r.pszChild).c_str());
      // _exit skips the exit handlers and does not flush stdio buffers inherited from the parent,
      // which would otherwise print pending output twice.
      _exit(bOk ? 0 : 1);
    }
    int iStatus = 0;
    waitpid(pid, &iStatus, 0);
    // WEXITSTATUS has a meaning only after a normal exit. Checking WIFEXITED first also makes a
    // child killed by a signal count as a failure.
    EXPECT_TRUE(WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0);
  }
}

TEST(CfgValveLoad, ControllerModulesAndWaterKinds) {
  cfgtest::machine m("conf-mixed.xml");
  m.PutSettings(Settings("<valve><physical>B1</physical><type>none</type></valve>"));
  ASSERT_TRUE(m.Load());
  struct row {
    const wchar_t* pszValve;
    uint32_t uType;
    uint8_t nChan1, nChan2;
  };
  // B1 is a brand valve elsewhere in these tests, but the settings above switch it off, so its
  // controller module has no type either. B2 is the row with two real channels, which fits its two
  // solenoids below.
  const row ROWS[] = {
      {L"W1", MODTYPE::FCV, 0, 0xFF}, {L"W3", MODTYPE::VOLWM, 2, 0xFF}, {L"B1", MODTYPE::NONE, 0, 0},
      {L"B2", MODTYPE::VOLSM, 4, 5},  {L"B3", MODTYPE::QZR, 6, 0xFF},   {L"N1", MODTYPE::NONE, 0, 0},
  };
  for (const row& r : ROWS) {
    const ctlmodule* p = ctl::GetModule(static_cast<unsigned>(Valve(r.pszValve)));
    EXPECT_EQ(p->nType, r.uType);
    // The channels are compared only for modules that have a type.
    if (r.uType != MODTYPE::NONE) {
      EXPECT_EQ(p->nChan1, r.nChan1);
      EXPECT_EQ(p->nChan2, r.nChan2);
    }
  }
  // The settings text mentions only B1, so the calibration and flow meter values of W3 are those
  // the loader supplies.
  EXPECT_FLOAT_EQ(ctl::GetModule(static_cast<unsigned>(Valve(L"W3")))->afCal[0], 358);
  EXPECT_TRUE(Rec(L"W3").HasFlowMeter());
  EXPECT_FLOAT_EQ(Rec(L"W3").GetFlowMeterCal(), 250);
  EXPECT_EQ(Rec(L"W3").GetWater(), CFG_WATER_MIDCARB);
  EXPECT_EQ(Rec(L"B1").GetWater(), 0);  // no function
  EXPECT_EQ(Rec(L"B2").GetSolenoidCount(), 2u);
  EXPECT_EQ(Rec(L"N1").GetFunction(), cfgvalve::NONE);
  // W1 has no element in the settings text; the load adds one with its default.
  EXPECT_EQ(At(L"W1", L"managerso"), "auto");
}

TEST(CfgValveLoad, NoWaterLeavesTheBrandAlone) {
  // V0 is an FCV valve while the only water valve is QZK, so V0 has no water to pour with.
  cfgtest::machine m(Conf({"brand FCV", "water QZK carb"}).c_str());
  m.PutSettings(Settings("<valve><physical>V0</physical><brand>cola</brand></valve>"));
  ASSERT_TRUE(m.Load());
  // The record goes without a syrup, but the document keeps the brand, unlike an unknown brand,
  // whose text is emptied.
  EXPECT_EQ(Rec(L"V0").GetSyrup(), -1);
  EXPECT_EQ(At(L"V0", L"brand"), "cola");
  EXPECT_EQ(Rec(L"V0").GetWater(), CFG_WATER_CARB);
}

TEST(CfgValveLoad, DrinkPrices) {
  cfgtest::machine m("conf-mixed.xml");
  m.PutSettings(Settings(
      "<valve><physical>B1</physical><drinkpricemode>independent</drinkpricemode><drinkprice>-1</drinkprice></valve>"
      "<valve><physical>B2</physical><drinkpricemode>global</drinkpricemode><drinkprice>3</drinkprice></valve>"
      "<valve><physical>B3</physical><drinkpricemode>independent</drinkpricemode><drinkprice>2.5</drinkprice></valve>"
      "<valve><physical>F1</physical><drinkpricemode>gratis</drinkpricemode></valve>"));
  ASSERT_TRUE(m.Load());
  // A price counts in millionths, so 2.5 becomes 2500000. The -1 of B1 is refused, the 3 of B2 is
  // ignored because its mode is global, and the unknown mode of F1 falls back to global.
  EXPECT_EQ(Rec(L"B1").GetDrinkPrice().GetCount(), 0);
  EXPECT_EQ(Rec(L"B2").GetDrinkPrice().GetCount(), 0);
  EXPECT_EQ(Rec(L"B3").GetDrinkPrice().GetCount(), 2500000);
  EXPECT_EQ(Rec(L"F1").GetDrinkPriceMode(), cfgvalve::PRICE_GLOBAL);

  cfgvalve& b3 = Rec(L"B3");
  // Leaving independent mode removes the price element but not the price in the record, which is
  // how switching back below can write 2.5 again.
  b3.SetDrinkPriceMode(cfgvalve::PRICE_FREE);
  EXPECT_EQ(At(L"B3", L"drinkprice"), "<none>");
  EXPECT_EQ(At(L"B3", L"drinkpricemode"), "free");
  EXPECT_EQ(b3.GetDrinkPrice().GetCount(), 2500000);  // kept until the next load
  b3.SetDrinkPriceMode(cfgvalve::PRICE_INDEPENDENT);
  EXPECT_EQ(At(L"B3", L"drinkprice"), "2.5");
  b3.SetDrinkPrice(price(-7));  // negative: 0
  EXPECT_EQ(At(L"B3", L"drinkprice"), "0");
  // An unknown mode becomes global, which is stored as the absence of the element.
  b3.SetDrinkPriceMode(9);
  EXPECT_EQ(b3.GetDrinkPriceMode(), cfgvalve::PRICE_GLOBAL);
  EXPECT_EQ(At(L"B3", L"drinkpricemode"), "<none>");
}

TEST(CfgValveSetters, WaterAndPremix) {
  cfgtest::machine m("conf-mixed.xml");
  m.PutSettings(Settings("<valve><physical>B1</physical><brand>cola</brand></valve>"));
  ASSERT_TRUE(m.Load());
  // Clears the recorded events so that the count below covers the two SetWater calls only.
  pagesrec::Clear();
  Rec(L"W1").SetWater(CFG_WATER_PREMIX);  // no water valve is premix
  EXPECT_EQ(Rec(L"W1").GetWater(), CFG_WATER_CARB);
  Rec(L"B1").SetWater(CFG_WATER_PREMIX);
  EXPECT_EQ(At(L"B1", L"water"), "premix");
  EXPECT_EQ(pagesrec::CountEvents(notifycode::VALVES), 0u);  // no reload
  // Premix needs no water valve, so the lookup gives -1 although the setting itself is valid.
  EXPECT_EQ(vCfgSetting.GetWaterValveFor(static_cast<uint32_t>(Valve(L"B1")), CFG_WATER_PREMIX), -1);
  // Premix stays premix through a reload of the valves, a save and a restart.
  vCfgSetting.ReloadValves();
  EXPECT_EQ(Rec(L"B1").GetWater(), CFG_WATER_PREMIX);
  // Load reads the file on disk, so saving first is what carries the change over the restart.
  ASSERT_TRUE(vCfgSetting.Save());
  ASSERT_TRUE(m.Load());
  EXPECT_EQ(Rec(L"B1").GetWater(), CFG_WATER_PREMIX);

  // Starts a new count: the single event expected below must come from the water valve.
  pagesrec::Clear();
  Rec(L"W1").SetWater(CFG_WATER_MIDCARB);  // a water valve reloads the tables
  EXPECT_EQ(pagesrec::CountEvents(notifycode::VALVES), 1u);
  EXPECT_EQ(vCfgSetting.FindWaterValve(CFG_WATER_MIDCARB, CFG_TECH_FCV), Valve(L"W1"));
  Rec(L"B1").SetXcarb(true);
  EXPECT_EQ(At(L"B1", L"xcarb"), "yes");
  // Extra carbonation belongs to the brand valve; on a water valve the call leaves no element
  // behind.
  Rec(L"W1").SetXcarb(true);
  EXPECT_EQ(At(L"W1", L"xcarb"), "<none>");
}

TEST(CfgValveSetters, ConfigCalibrationAndRatio) {
  cfgtest::machine m("conf-mixed.xml");
  ASSERT_TRUE(m.Load());
  cfgvalve& b2 = Rec(L"B2");
  const unsigned uB2 = static_cast<unsigned>(Valve(L"B2"));
  // Refused calibration values change nothing and send nothing.
  const std::string sBefore = cfgtest::Serialize();
  // The last value is NaN. Comparisons with NaN are false, so a plain test for "zero or less"
  // would let it through.
  for (float f : {0.0f, -1.0f, 0.0f / 0.0f}) EXPECT_FALSE(b2.SetCalibration(0, f));
  EXPECT_FALSE(b2.SetFlowMeterCal(50));  // no flow meter
  EXPECT_EQ(cfgtest::Serialize(), sBefore);
  EXPECT_FLOAT_EQ(ctl::GetModule(uB2)->afCal[0], 0.074f);
  // An accepted value goes to three places: the record, the controller module and the document.
  EXPECT_TRUE(b2.SetCalibration(0, 0.08f));
  EXPECT_TRUE(b2.SetCalibration(2, 3));
  EXPECT_FLOAT_EQ(ctl::GetModule(uB2)->afCal[0], 0.08f);
  EXPECT_FLOAT_EQ(ctl::GetModule(uB2)->afCal[2], 3);
  EXPECT_EQ(At(L"B2", L"calibration/value"), "0.08");
  EXPECT_EQ(At(L"B2", L"calibration/value3"), "3");
  // The technology is written with the values because the loader drops a calibration that does not
  // match the valve's own configuration.
  EXPECT_EQ(At(L"B2", L"calibration/tech"), "QZK");
  cfgvalve& w3 = Rec(L"W3");
  EXPECT_FALSE(w3.SetFlowMeterCal(0.05f));
  EXPECT_TRUE(w3.SetFlowMeterCal(120));
  EXPECT_EQ(At(L"W3", L"calibration/flowmeter"), "120");
  // The restart shows that the loader accepts what the setters wrote.
  ASSERT_TRUE(vCfgSetting.Save());
  ASSERT_TRUE(m.Load());
  EXPECT_FLOAT_EQ(Rec(L"B2").GetCalibration(0), 0.08f);
  EXPECT_FLOAT_EQ(Rec(L"W3").GetFlowMeterCal(), 120);

  cfgvalve& mv = Rec(L"M1");
  // Both combinations are refused for this valve and the call returns false; the accepted one
  // further down returns true and reloads the valves once.
  EXPECT_FALSE(mv.SetConfig(cfgvalve::WATER, CFG_TECH_QZR));
  EXPECT_FALSE(mv.SetConfig(cfgvalve::FLAVOR, CFG_TECH_QZK));
  pagesrec::Clear();
  EXPECT_TRUE(mv.SetConfig(cfgvalve::FLAVOR, CFG_TECH_FCV));
  EXPECT_EQ(Rec(L"M1").GetFunction(), cfgvalve::FLAVOR);
  EXPECT_EQ(At(L"M1", L"type"), "flavor");
  EXPECT_EQ(pagesrec::CountEvents(notifycode::VALVES), 1u);
  mv.SetRatio(50);
  EXPECT_FLOAT_EQ(mv.GetRatio(), 30);  // the flavour limit
  // NaN ends as 2 in both record and document, so no invalid number can reach the file.
  mv.SetRatio(0.0f / 0.0f);
  EXPECT_FLOAT_EQ(mv.GetRatio(), 2);
  EXPECT_EQ(At(L"M1", L"ratio"), "2");
  // Switching a valve off writes the type "none" and removes the technology.
  EXPECT_TRUE(mv.SetConfig(cfgvalve::NONE, 0));
  EXPECT_EQ(At(L"M1", L"type"), "none");
  EXPECT_EQ(At(L"M1", L"tech"), "<none>");
  EXPECT_EQ(Rec(L"M1").GetFunction(), cfgvalve::NONE);
}

TEST(CfgValveSetters, SyrupAndFlavourValves) {
  cfgtest::machine m("conf-mixed.xml");
  m.PutSettings(Settings("<valve><physical>F1</physical><flavor>cherry</flavor></valve>"
                         "<valve><physical>F2</physical><flavor>vanilla</flavor></valve>"));
  ASSERT_TRUE(m.Load());
  const uint32_t uF1 = static_cast<uint32_t>(Valve(L"F1")), uF2 = static_cast<uint32_t>(Valve(L"F2"));
  cfgvalve& b1 = Rec(L"B1");
  pagesrec::Clear();
  // Sets made after the load carry no references from it, so the counts below come from the
  // SetSyrup calls alone.
  images::Init();  // fresh image sets: no references yet
  ASSERT_TRUE(images::CreateSets(1));
  b1.SetSyrup(cfgtest::COLA);
  EXPECT_EQ(At(L"B1", L"brand"), "cola");
  // A new syrup brings its own ratio, here cola's 5.2.
  EXPECT_FLOAT_EQ(b1.GetRatio(), 5.2f);
  EXPECT_EQ(BrandRefs(cfgtest::COLA), 1);
  EXPECT_TRUE(b1.HasFlavorValve(uF1));   // cola refuses only vanilla
  EXPECT_FALSE(b1.HasFlavorValve(uF2));
  EXPECT_EQ(At(L"B1", L"flavorvalves/physical"), "F1");
  b1.SetSyrup(cfgtest::COLA);  // the same syrup still rebuilds and tells the pages
  EXPECT_EQ(pagesrec::CountEvents(notifycode::VALVES), 2u);
  b1.SetSyrup(cfgtest::LEMON);
  // Cola was set twice but is back at 0 after one change to another brand, so setting the same
  // syrup again must not leave an extra reference.
  EXPECT_EQ(BrandRefs(cfgtest::COLA), 0);
  EXPECT_EQ(b1.GetXcarb(), 1);
  EXPECT_TRUE(b1.HasFlavorValve(uF1));  // lemon takes only cherry
  // The arguments of BrandHasFlavor are positions among the buttons, not valve indices. B1 is the
  // only valve with a brand, so it is brand 0 and position 1 is beyond the list; flavour 0 is
  // cherry and 1 vanilla.
  EXPECT_EQ(vCfgSetting.GetBrandCount(), 1u);
  EXPECT_TRUE(vCfgSetting.BrandHasFlavor(0, 0));
  EXPECT_FALSE(vCfgSetting.BrandHasFlavor(0, 1));
  EXPECT_FALSE(vCfgSetting.BrandHasFlavor(1, 0));

  // Turning flavour valves on one after another numbers the names.
  cfgvalve& w1 = Rec(L"W1");
  w1.ApplyFlavorCombos();
  EXPECT_EQ(Count(ValvePath(L"W1", L"flavorvalves/physical").c_str()), 2);  // water takes every flavour
  // Removing F1 leaves F2 as the first name. Valves 0 and 1 are then appended as second and third,
  // and valve 1 is W2, hence the expected physical[3]. A gap or a reused position in the numbering
  // would change that result.
  w1.SetFlavorValve(uF1, false);
  // SetFlavorValve accepts an index that is not a flavour valve; ApplyFlavorCombos is what brings
  // the set back to the rule.
  w1.SetFlavorValve(0, true);
  w1.SetFlavorValve(1, true);
  EXPECT_EQ(At(L"W1", L"flavorvalves[1]/physical[3]"), "W2");
  // Re-applying the rule clears the stray bits together with the element.
  w1.ApplyFlavorCombos();
  EXPECT_FALSE(w1.HasFlavorValve(0));
  EXPECT_FALSE(w1.HasFlavorValve(1));
  EXPECT_EQ(Count(ValvePath(L"W1", L"flavorvalves/physical").c_str()), 2);
  // Reading with an index beyond the range answers false, while SetFlavorValve asserts on it.
  EXPECT_FALSE(w1.HasFlavorValve(200));
  images::Shutdown();
}

// A flavour valve at index 0 changing syrup updates every other valve's set.
TEST(CfgValveSetters, FlavourAtIndexZero) {
  // Index 0 is worth its own test because it is easily confused with "no valve".
  cfgtest::machine m(Conf({"flavor FCV", "brand FCV", "water FCV carb"}).c_str());
  m.PutSettings(Settings("<valve><physical>V1</physical><brand>cola</brand></valve>"));
  ASSERT_TRUE(m.Load());
  // The flavour valve has no syrup yet, so there is nothing for cola to accept.
  EXPECT_FALSE(Rec(L"V1").HasFlavorValve(0));
  Rec(L"V0").SetSyrup(cfgtest::CHERRY);
  EXPECT_TRUE(Rec(L"V1").HasFlavorValve(0));
  // The water valve was not touched by any call here; the flavour valve's SetSyrup updated it.
  EXPECT_TRUE(Rec(L"V2").HasFlavorValve(0));
  EXPECT_EQ(At(L"V2", L"flavorvalves/physical"), "V0");
  Rec(L"V0").SetSyrup(cfgtest::VANILLA);  // cola refuses vanilla
  EXPECT_FALSE(Rec(L"V1").HasFlavorValve(0));
  EXPECT_EQ(At(L"V1", L"flavorvalves/physical"), "<none>");
  EXPECT_EQ(vCfgSetting.WaterHasFlavor(0, 0), false);  // no water button configured
}

// Each valve setter writes its child at once and nothing when unchanged.
TEST(CfgValveSetters, WriteOnceAndOnlyOnChange) {
  cfgtest::machine m("conf-mixed.xml");
  m.PutSettings(Settings("<valve><physical>B1</physical><brand>cola</brand></valve>"));
  ASSERT_TRUE(m.Load());
  cfgvalve& b1 = Rec(L"B1");
  struct row {
    const char* pszWhat;
    // Called twice per row: the first call has to write the child, the second must leave the
    // document unchanged.
    std::function<void()> fnSet;
    const wchar_t* pszChild;
    const char* pszText;
  };
  // The rows work on the same valve in this order. The price row comes after the one that switches
  // to independent mode, the mode in which the price test above sees a price element written.
  const row ROWS[] = {
      {"ratio", [&] { b1.SetRatio(7.5f); }, L"ratio", "7.5"},
      {"ratio high", [&] { b1.SetRatio(99); }, L"ratio", "12"},
      {"water", [&] { b1.SetWater(CFG_WATER_NCARB); }, L"water", "ncarb"},
      {"xcarb", [&] { b1.SetXcarb(true); }, L"xcarb", "yes"},
      {"manual", [&] { b1.SetManagerSO(cfgvalve::SO_OUT); }, L"managerso", "out"},
      {"price mode", [&] { b1.SetDrinkPriceMode(cfgvalve::PRICE_INDEPENDENT); }, L"drinkpricemode", "independent"},
      {"price", [&] { b1.SetDrinkPrice(price(1990000)); }, L"drinkprice", "1.99"},
      {"calibration", [&] { b1.SetCalibration(1, 2.25f); }, L"calibration/value2", "2.25"},
  };
  for (const row& r : ROWS) {
    SCOPED_TRACE(r.pszWhat);
    r.fnSet();
    EXPECT_EQ(At(L"B1", r.pszChild), r.pszText);
    const std::string sAfter = cfgtest::Serialize();
    r.fnSet();
    // Comparing the full text also finds a duplicate element, which reading a single child could
    // miss.
    EXPECT_EQ(cfgtest::Serialize(), sAfter);
  }
  // Drops the valve's own ratio, which was held to 12 above, and returns to the brand's 5.2.
  b1.ResetRatio();
  EXPECT_EQ(At(L"B1", L"ratio"), "<none>");
  EXPECT_FLOAT_EQ(b1.GetRatio(), 5.2f);
  ASSERT_TRUE(vCfgSetting.Save());
  ASSERT_TRUE(m.Load());
  EXPECT_EQ(Rec(L"B1").GetManagerSO(), cfgvalve::SO_OUT);
  EXPECT_EQ(Rec(L"B1").GetDrinkPrice().GetCount(), 1990000);
  EXPECT_EQ(Rec(L"B1").GetWater(), CFG_WATER_NCARB);
  EXPECT_EQ(Rec(L"B1").GetXcarb(), 1);
}

// Names with both quote marks reach every lookup as literals.
TEST(CfgValveSetters, QuotedNames) {
  // An XPath 1.0 string literal has no escape, so a name with both kinds of quote cannot be
  // written as one literal and the lookups need another way to compare it.
  cfgtest::machine m(
      "<machine><valves><valve><physical>a\"b'c</physical><logical>0</logical><type>flavor</type></valve>"
      "<valve><physical>W</physical><logical>1</logical><type>water</type></valve></valves></machine>");
  m.PutSettings(Settings("<valve><physical>a\"b'c</physical><flavor>cherry</flavor></valve>"));
  ASSERT_TRUE(m.Load());
  cfgvalve& w = Rec(L"W");
  w.ApplyFlavorCombos();
  EXPECT_TRUE(w.HasFlavorValve(0));
  // Looked up through W, because ValvePath puts the name between single quotes and could not
  // express the other valve.
  EXPECT_EQ(At(L"W", L"flavorvalves/physical"), "a\"b'c");
  w.SetFlavorValve(0, false);
  EXPECT_EQ(Count(ValvePath(L"W", L"flavorvalves/physical").c_str()), 0);
  vCfgSetting.SetSOTarget(0, 0, true);
  // Target 0 is stored under so1 and holds the valve's name, not its index.
  EXPECT_EQ(Text(L"/settings/so/so1/valve"), "a\"b'c");
  ASSERT_TRUE(vCfgSetting.Save());
  ASSERT_TRUE(m.Load());
  // After the restart the stored name has to be matched to the valve again, which is a further
  // lookup with both quotes.
  EXPECT_TRUE(vCfgSetting.IsSOTarget(0, 0));
  vCfgSetting.SetSOTarget(0, 0, false);
  EXPECT_EQ(Count(L"/settings/so/so1/valve"), 0);
}

TEST(CfgValveDeathTest, CalibrationIndex) {
  // LOG_PERROR copies syslog messages to stderr, the stream whose text EXPECT_DEATH compares.
  openlog("cfgvalve_test", LOG_PERROR, LOG_USER);
  // A default record without any loaded model is enough, as the index is checked before anything
  // else is needed. 3 and 32 are the first values past their ranges.
  cfgvalve v;
  EXPECT_DEATH(v.GetCalibration(3), "Assertion failure uIdx<CFG_CAL_CNT");
  EXPECT_DEATH(v.SetCalibration(3, 1), "Assertion failure uIdx<CFG_CAL_CNT");
  EXPECT_DEATH(v.SetFlavorValve(32, true), "Assertion failure uIdx<MAX_VALVES");
}

// ---------------------------------------------------------------- water tables

struct watercase {
  // The valve list is in the form that Conf takes. iExpected is an index into it, or -1 for no
  // valve.
  const char* pszWhat;
  std::vector<std::string> vValves;
  int32_t iKind, iTech, iExpected;
};

TEST(CfgSettingWater, FindWaterValve) {
  // The order of preference is an exact match, then the last water valve of the technology, then
  // the last of the kind. In the second case valve 2 has the right technology and valve 5 the
  // right kind, and 2 wins. The last step is closed to QZK, which gets -1 instead of a valve of
  // another technology.
  const watercase CASES[] = {
      {"first exact match",
       {"brand FCV", "brand FCV", "flavor FCV", "water FCV carb", "brand FCV", "brand FCV", "brand FCV",
        "water FCV carb"},
       CFG_WATER_CARB, CFG_TECH_FCV, 3},
      {"last of the tech",
       {"brand FCV", "brand FCV", "water FCV ncarb", "brand FCV", "brand FCV", "water QZK midcarb"},
       CFG_WATER_MIDCARB, CFG_TECH_FCV, 2},
      {"last of the kind", {"brand FCV", "brand FCV", "brand FCV", "brand FCV", "brand FCV", "water QZK midcarb"},
       CFG_WATER_MIDCARB, CFG_TECH_FCV, 5},
      {"QZK never takes another tech", {"brand QZK", "brand FCV", "water FCV midcarb"}, CFG_WATER_MIDCARB,
       CFG_TECH_QZK, -1},
      {"none at all", {"brand FCV"}, CFG_WATER_CARB, CFG_TECH_FCV, -1},
  };
  for (const watercase& c : CASES) {
    SCOPED_TRACE(c.pszWhat);
    pid_t pid = fork();
    if (pid == 0) {
      cfgtest::machine m(Conf(c.vValves).c_str());
      // The load result is part of the check, so a search on tables that were not built cannot
      // pass by chance.
      const bool bOk = m.Load() && vCfgSetting.FindWaterValve(c.iKind, c.iTech) == c.iExpected;
      _exit(bOk ? 0 : 1);
    }
    int iStatus = 0;
    waitpid(pid, &iStatus, 0);
    EXPECT_TRUE(WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0);
  }
}

TEST(CfgSettingWater, TableAndHigherIndexWins) {
  cfgtest::machine m(Conf({"brand FCV", "water FCV carb", "brand QZR", "water FCV carb", "water QZK ncarb",
                           "water QZK midcarb"})
                         .c_str());
  ASSERT_TRUE(m.Load());
  cfgsetting& s = vCfgSetting;
  // Valves 1 and 3 are both FCV with carb, and the table keeps the later one, whereas
  // FindWaterValve takes the first exact match.
  EXPECT_EQ(s.GetWaterValveFor(0, CFG_WATER_CARB), 3);
  // Valve 4 has this kind but is QZK; the table does not fall back to another technology.
  EXPECT_EQ(s.GetWaterValveFor(0, CFG_WATER_NCARB), -1);
  EXPECT_EQ(s.GetWaterValveFor(0, CFG_WATER_PREMIX), -1);
  // A QZR brand valve pours with the QZK water valves.
  int32_t aiKinds[3] = {-1, -1, -1};
  // The array starts at -1 so that entries the call does not fill stay recognisable. Two are
  // filled, from valves 4 and 5.
  EXPECT_EQ(s.GetWaterKinds(2, aiKinds), 2u);
  EXPECT_EQ(aiKinds[0], CFG_WATER_NCARB);
  EXPECT_EQ(aiKinds[1], CFG_WATER_MIDCARB);
  EXPECT_EQ(s.GetWaterValveFor(2, CFG_WATER_MIDCARB), 5);
  EXPECT_EQ(s.GetWaterKindCountForTech(CFG_TECH_QZR), 2u);
  // This counts kinds, not valves: the two FCV water valves are both carb.
  EXPECT_EQ(s.GetWaterKindCountForTech(CFG_TECH_FCV), 1u);
  EXPECT_EQ(s.GetWaterKindCount(0), 1u);
}

TEST(CfgSettingWater, ResolveWaterKind) {
  struct row {
    std::vector<std::string> vWaters;
    int32_t iWanted, iKind;
    uint32_t uPos;
  };
  // The position counts along the available kinds in the order ncarb, carb, midcarb, not in valve
  // order: in the fifth row midcarb is the first valve but has position 2. Where the wanted kind
  // is missing, these rows expect the last one available, so asking for ncarb with carb and
  // midcarb present gives midcarb at 1. With no water at all the answer is carb at 0.
  const row ROWS[] = {
      {{"water FCV ncarb", "water FCV carb"}, CFG_WATER_MIDCARB, CFG_WATER_CARB, 1},
      {{"water FCV carb", "water FCV midcarb"}, CFG_WATER_NCARB, CFG_WATER_MIDCARB, 1},
      {{"water FCV ncarb"}, CFG_WATER_CARB, CFG_WATER_NCARB, 0},
      {{}, CFG_WATER_NCARB, CFG_WATER_CARB, 0},
      {{"water FCV midcarb", "water FCV ncarb", "water FCV carb"}, CFG_WATER_MIDCARB, CFG_WATER_MIDCARB, 2},
      {{"water FCV ncarb", "water QZK carb"}, CFG_WATER_CARB, CFG_WATER_NCARB, 0},  // other tech class
  };
  for (const row& r : ROWS) {
    std::vector<std::string> v = r.vWaters;
    // The brand valve goes in front so that it has index 0, the valve ResolveWaterKind is asked
    // about.
    v.insert(v.begin(), "brand FCV");
    pid_t pid = fork();
    if (pid == 0) {
      cfgtest::machine m(Conf(v).c_str());
      // No row expects 99, so a position that was not written makes the row fail.
      uint32_t uPos = 99;
      const bool bOk = m.Load() && vCfgSetting.ResolveWaterKind(0, r.iWanted, &uPos) == r.iKind && uPos == r.uPos;
      _exit(bOk ? 0 : 1);
    }
    int iStatus = 0;
    waitpid(pid, &iStatus, 0);
    EXPECT_TRUE(WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0) << r.vWaters.size() << " wanted " << r.iWanted;
  }
}

TEST(CfgSettingWater, ButtonTables) {
  cfgtest::machine m("conf-32.xml");
  m.PutSettings("settings-32.xml");
  ASSERT_TRUE(m.Load());
  cfgsetting& s = vCfgSetting;
  EXPECT_EQ(s.GetBrandCount(), CFG_BRANDBTN_CNT);  // 26 branded valves, 24 buttons
  // The first two valves are water valves, so button 0 is valve 2 and button 23 is valve 25.
  // Valves 26 and 27 have a brand but no button left.
  EXPECT_EQ(s.GetBrandValve(0), 2);
  EXPECT_EQ(s.GetBrandValve(23), 25);
  EXPECT_EQ(s.GetBrandValve(24), -1);
  EXPECT_EQ(s.GetFlavorCount(), 4u);
  EXPECT_EQ(s.GetFlavorValve(8), -1);
  EXPECT_EQ(s.GetWaterCount(), 2u);
  EXPECT_TRUE(s.IsSodaButton(0));
  EXPECT_FALSE(s.IsSodaButton(1));
  EXPECT_EQ(s.GetWaterValve(1), 1);
  pagesrec::Clear();
  s.SetWaterBtnValve(0, 5);  // a brand valve clears the soda button
  // The refused valve is not kept; the button is left without one and its element becomes empty.
  EXPECT_EQ(s.GetWaterBtnValve(0), -1);
  EXPECT_EQ(Text(L"/settings/waterbtns/soda"), "");
  // The list of water closes up: valve 1 was at position 1 and is now at 0.
  EXPECT_EQ(s.GetWaterCount(), 1u);
  EXPECT_EQ(s.GetWaterValve(0), 1);
  EXPECT_EQ(pagesrec::CountEvents(notifycode::VALVES), 1u);
  s.SetWaterBtnValve(0, 0);
  EXPECT_EQ(Text(L"/settings/waterbtns/soda"), "V01");
  // A brand valve without a brand is no button.
  s.GetValve(2).SetSyrup(-1);
  // The buttons move up by one valve, and the last one now shows valve 26, which had found no room
  // before.
  EXPECT_EQ(s.GetBrandValve(0), 3);
  EXPECT_EQ(s.GetBrandValve(23), 26);
}

TEST(CfgSettingWaterDeathTest, BrandValveRequired) {
  openlog("cfgvalve_test", LOG_PERROR, LOG_USER);
  cfgtest::machine m("conf-fcv.xml");
  ASSERT_TRUE(m.Load());
  // The pattern is a regular expression, so the brackets of the asserted condition are escaped.
  // Valve 0 exists here but is not a brand valve.
  EXPECT_DEATH(vCfgSetting.GetWaterValveFor(0, 1),
               "Assertion failure m_avValve\\[uBrandValve\\].GetFunction\\(\\)==cfgvalve::BRAND");
  // Index 6 is the first one past this configuration's valves. The null array is not reached,
  // because the index is asserted first.
  EXPECT_DEATH(vCfgSetting.GetWaterKinds(6, nullptr), "Assertion failure uBrandValve<vCfgModel.GetValveCount\\(\\)");
  EXPECT_DEATH(vCfgSetting.SetWaterBtnValve(0, 6), "Assertion failure iValve<\\(int\\)vCfgModel.GetValveCount\\(\\)");
}

}  // namespace
