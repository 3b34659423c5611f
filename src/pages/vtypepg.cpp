/*
 * Edits one valve's configuration through three radios that depend on each other. OnShown takes
 * the current valve and lists the functions its model accepts, FillTech lists the technologies for
 * a function, and CheckWater decides on the water radio and the warning. m_aiFunction and m_aiTech
 * translate radio positions into configuration values, so each must be refilled together with its
 * radio. Clicks only refresh the dependent controls; the setting is written by Apply on BACK.
 */
#include "pages/vtypepg.h"

#include "cfgmodel.h"
#include "cfgsetting.h"
#include "cfgvalve.h"
#include "images.h"
#include "pages.h"
#include "pages/navtrail.h"
#include "pages/scrnman.h"
#include "winman/notifycode.h"
#include "winman/rect.h"

namespace {

const rect PAGE_RECT = {0, 0, 1024, 768};

constexpr uint32_t PHRASE_TITLE = 127, PHRASE_FUNCTION = 128, PHRASE_TYPE = 129, PHRASE_WATER = 60,
                   PHRASE_NO_WATER = 136;
// By function, by technology and by water kind (still, carbonated, midcarb).
constexpr uint32_t FUNCTION_PHRASE[4] = {130, 131, 132, 133};
// These tables are indexed by the configuration value itself, not by the radio position.
constexpr uint32_t TECH_PHRASE[4] = {125, 134, 135, 161};
constexpr uint32_t WATER_PHRASE[3] = {34, 33, 118};

// A radio's left edge is 934 - 51 * options, so its right end stays put. Three options give 781,
// which is WATER_X for the fixed water radio.
constexpr int32_t RADIO_RIGHT = 934, OPTION_STEP = 51;
// AWAY is a position off the page: radios not needed are moved there, while captions are hidden.
constexpr int32_t FUNCTION_Y = 70, TECH_Y = 230, WATER_X = 781, WATER_Y = 390, AWAY = -200;

// The model valve accepts a configuration of that function (and tech, when
// not negative).
bool Accepts(const cfgmodelvalve& model, int32_t iFunction, int32_t iTech) {
  for (const cfgvalveconf& c : model.m_aConf) {
    // The first entry of type none ends the list, so a question about the function none is
    // answered with false.
    if (c.m_iType == CFG_TYPE_NONE) break;
    if (c.m_iType == iFunction && (iTech < 0 || c.m_iTech == iTech)) return true;
  }
  return false;
}

void SetupCaption(cmnctl::txtlabel& l, int32_t y, uint32_t uPhrase) {
  l.SetRect({RADIO_RIGHT, y, 25, 150});
  l.SetAlign(1, 0x30);
  l.SetPadV(5);
  l.SetPhrase(uPhrase);
}

void SetupRadio(cmnctl::radio& r) {
  r.SetFramed(false);
  r.SetStacking(1);
}

}  // namespace

// Until OnShown has taken a valve, m_iValve is -1 and Apply changes nothing.
vtypepg::vtypepg(myscrnman* pMan)
    : controlstack(nullptr, false, PAGE_RECT),
      m_message(pMan, pMan->GetOrientation(), this),
      m_functionCaption(pMan, pMan->GetOrientation(), this),
      m_techCaption(pMan, pMan->GetOrientation(), this),
      m_waterCaption(pMan, pMan->GetOrientation(), this),
      m_function(pMan, pMan->GetOrientation(), this, VTYPE_FUNCTION_ID),
      m_tech(pMan, pMan->GetOrientation(), this, VTYPE_TECH_ID),
      m_water(pMan, pMan->GetOrientation(), this, VTYPE_WATER_ID),
      m_aiFunction{0, 0, 0, 0},
      m_aiTech{0, 0, 0, 0},
      m_uFunctions(1),
      m_uTechs(0),
      m_iValve(-1) {
  m_message.SetRect({90, 70, 230, 628});
  m_message.SetAlign(0, 0x10);
  m_message.SetPadV(5);
  m_message.SetWrap(true);
  m_message.SetVisible(false);
  SetupCaption(m_functionCaption, FUNCTION_Y, PHRASE_FUNCTION);
  SetupCaption(m_techCaption, TECH_Y, PHRASE_TYPE);
  SetupCaption(m_waterCaption, WATER_Y, PHRASE_WATER);
  for (cmnctl::radio* p : {&m_function, &m_tech, &m_water}) SetupRadio(*p);
  // The water kinds do not depend on the valve, so this radio is filled once; the other two are
  // refilled by OnShown and FillTech.
  m_water.SetOptionCount(3);
  for (uint32_t i = 0; i < 3; ++i) m_water.SetOptionPhrase(i, WATER_PHRASE[i]);
  m_water.Select(0);
  m_water.SetPos(AWAY, AWAY);
}

vtypepg::~vtypepg() {}

int vtypepg::OnNotify(control*, int iCode, int iArg1, int iArg2) {
  switch (iCode) {
    case notifycode::SHOWN:
      OnShown();
      return 1;
    case notifycode::CLICK:
      // The position is checked against the offered count before it indexes m_aiFunction. A new
      // function changes the technologies on offer, a new technology only the water warning.
      if (iArg1 == VTYPE_FUNCTION_ID && iArg2 >= 0 && static_cast<uint32_t>(iArg2) < m_uFunctions)
        FillTech(m_aiFunction[iArg2]);
      else if (iArg1 == VTYPE_TECH_ID)
        CheckWater(SelectedFunction());
      return 0;
    case notifycode::BACK:
      // The choice is stored first, so the menu images are reloaded with the new setting in place,
      // and the page is left last.
      Apply();
      images::Reload(IMGCAT_BRAND_MENUGFX + IMGCAT_FLAVOR_MENUGFX);
      navtrail::BackTo(static_cast<uint32_t>(iArg1));
      return 1;
    default:
      return 0;
  }
}

void vtypepg::OnShown() {
  m_iValve = pages::GetCurrentValve();
  if (m_iValve < 0 || m_iValve >= static_cast<int32_t>(vCfgModel.GetValveCount())) {
    // With -1 stored, a BACK that still arrives finds nothing to apply.
    m_iValve = -1;
    navtrail::Back();
    return;
  }
  const uint32_t v = static_cast<uint32_t>(m_iValve);
  const cfgmodelvalve& model = vCfgModel.GetValve(v);
  const cfgvalve& valve = vCfgSetting.GetValve(v);
  navtrail::SetTitleId(PHRASE_TITLE);
  navtrail::SetTitleParam(0, model.m_wsPhysical);
  m_uFunctions = 0;
  // None is added by hand because Accepts never finds it. The array holds four entries, so at most
  // three functions may follow.
  m_aiFunction[m_uFunctions++] = CFG_TYPE_NONE;
  for (int32_t f = CFG_TYPE_WATER; f <= CFG_TYPE_FLAVOR; ++f)
    if (Accepts(model, f, -1)) m_aiFunction[m_uFunctions++] = f;
  m_function.SetOptionCount(m_uFunctions);
  // A stored function that the model does not accept leaves position 0, none, selected.
  uint32_t uSelected = 0;
  for (uint32_t i = 0; i < m_uFunctions; ++i) {
    m_function.SetOptionPhrase(i, FUNCTION_PHRASE[m_aiFunction[i]]);
    if (m_aiFunction[i] == valve.GetFunction()) uSelected = i;
  }
  m_function.SetPos(RADIO_RIGHT - OPTION_STEP * static_cast<int32_t>(m_uFunctions), FUNCTION_Y);
  m_function.Select(uSelected);
  FillTech(valve.GetFunction());
  const int32_t iWater = valve.GetWater();
  m_water.Select(iWater >= 0 && iWater <= CFG_WATER_MIDCARB ? static_cast<uint32_t>(iWater) : 0);
}

// Rebuilds the technology radio for a function, which need not be the stored one. m_aiTech holds
// four entries, the limit for the range walked here.
void vtypepg::FillTech(int32_t iFunction) {
  m_uTechs = 0;
  if (m_iValve >= 0) {
    const cfgmodelvalve& model = vCfgModel.GetValve(static_cast<uint32_t>(m_iValve));
    for (int32_t t = CFG_TECH_NONE; t <= CFG_TECH_QZR; ++t)
      if (Accepts(model, iFunction, t)) m_aiTech[m_uTechs++] = t;
  }
  // Without technologies the dependent controls go as well. m_uTechs stays 0, so SelectedTech
  // reports none whatever the parked radio has selected.
  if (m_uTechs == 0) {
    m_tech.SetOptionCount(1);
    m_tech.SetPos(AWAY, AWAY);
    m_techCaption.SetVisible(false);
    m_water.SetPos(AWAY, AWAY);
    m_waterCaption.SetVisible(false);
    m_message.SetVisible(false);
    return;
  }
  const cfgvalve& valve = vCfgSetting.GetValve(static_cast<uint32_t>(m_iValve));
  m_tech.SetOptionCount(m_uTechs);
  uint32_t uSelected = 0;
  for (uint32_t i = 0; i < m_uTechs; ++i) {
    m_tech.SetOptionPhrase(i, TECH_PHRASE[m_aiTech[i]]);
    // The stored technology is preselected only under the stored function; under another one the
    // first accepted technology is taken.
    if (iFunction == valve.GetFunction() && m_aiTech[i] == valve.GetTech()) uSelected = i;
  }
  m_tech.SetPos(RADIO_RIGHT - OPTION_STEP * static_cast<int32_t>(m_uTechs), TECH_Y);
  m_techCaption.SetVisible(true);
  m_tech.Select(uSelected);
  // Must follow Select, since CheckWater reads the selected technology.
  CheckWater(iFunction);
}

// A brand technology without any water valve of its class is flagged, not
// refused; the water kind is chosen only for a water valve.
void vtypepg::CheckWater(int32_t iFunction) {
  const bool bWater = iFunction == CFG_TYPE_WATER;
  m_water.SetPos(bWater ? WATER_X : AWAY, bWater ? WATER_Y : AWAY);
  m_waterCaption.SetVisible(bWater);
  const bool bNoWater = iFunction == CFG_TYPE_BRAND && m_uTechs > 0 &&
                        vCfgSetting.GetWaterKindCountForTech(SelectedTech()) == 0;
  if (bNoWater) m_message.SetPhrase(PHRASE_NO_WATER);
  m_message.SetVisible(bNoWater);
}

int32_t vtypepg::SelectedFunction() const {
  const uint32_t i = m_function.GetSelection();
  return i < m_uFunctions ? m_aiFunction[i] : CFG_TYPE_NONE;
}

int32_t vtypepg::SelectedTech() const {
  const uint32_t i = m_tech.GetSelection();
  return m_uTechs > 0 && i < m_uTechs ? m_aiTech[i] : CFG_TECH_NONE;
}

void vtypepg::Apply() {
  if (m_iValve < 0) return;
  cfgvalve& valve = vCfgSetting.GetValve(static_cast<uint32_t>(m_iValve));
  const int32_t f = SelectedFunction(), t = SelectedTech();
  // An unchanged pair is not written again. The water kind is outside this test and is stored
  // below for each water valve; its option position is the value itself.
  if (f != valve.GetFunction() || t != valve.GetTech()) valve.SetConfig(f, t);
  if (f == CFG_TYPE_WATER) valve.SetWater(static_cast<int32_t>(m_water.GetSelection()));
}
