// The sample machine's customer page on the software canvas, as the
// program shows it after start-up with the controller up (six brand
// buttons with their pictures, the water buttons and the size bar):
//
//   BM_CustomerIdleFrame    one whole frame with nothing changed: ten
//                           main-loop passes of the controller link and pour
//                           tracker, touch poll, page ticks, an empty render
//                           pass, flip;
//   BM_CustomerFullRepaint  the page's root invalidated, then one such frame
//                           in which the whole page is drawn again;
//   BM_CustomerFullRepaintHugeButtons
//                           the same with a document that scales its buttons
//                           and their parts to the limit (tests/fixtures/ui/
//                           ui-huge-button.xml): no part is drawn beyond the
//                           screen, so the frame costs about the same.
//
// The target's frame is 10 ms; a full repaint of the customer page is meant
// to take under 2 ms on the host. Every frame counts as activity, so the
// page stays on show and never gives way to the screen saver or sleep.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "controls/flexibtn.h"
#include "controls/scaleimg.h"
#include "pages.h"
#include "pages/page.h"
#include "pages/xmlmainpg.h"
#include "support/pageharness.h"

namespace {

// Empty when the customer page is on show with every brand button's picture
// placed; otherwise what is wrong.
std::string CustomerProblem(const pageharness& m) {
  auto* pPage = static_cast<xmlmainpg*>(pages::GetPage(pageid::MAIN));
  if (m.Current() != pPage) return "not the customer page";
  uibuild& build = pPage->GetBuild();
  if (build.GetBrandCount() == 0) return "no brand buttons";
  for (uint32_t i = 0; i < build.GetBrandCount(); ++i) {
    const flexibtn* pBtn = build.GetStack(1).FindButton(static_cast<int32_t>(build.GetDef().uBrandBase + i));
    const scaleimg* pMain = pBtn ? pBtn->GetPart(FLEXILOCMAIN) : nullptr;
    const rect r = pMain ? pMain->GetScreenRect() : rect{};
    if (!pMain || !pMain->IsVisible() || !pMain->GetImage() || pMain->GetImage()->GetWidth() == 0 || r.w == 0 ||
        r.h == 0)
      return "brand " + std::to_string(i) + " not drawn";
  }
  return std::string();
}

// The machine after start-up, checked; false (the benchmark skipped) when
// the page on show is not the customer page with its brands.
bool Ready(benchmark::State& state, const pageharness& m) {
  const std::string sProblem = CustomerProblem(m);
  if (sProblem.empty()) return true;
  state.SkipWithError(sProblem.c_str());
  return false;
}

// The sample machine with its controller, drawn by the software canvas.
pagemachine SoftwareScreen() {
  pagemachine machine;
  machine.bController = true;
  machine.bSoftwareScreen = true;
  return machine;
}

void Report(benchmark::State& state, const pageharness& m) {
  const std::string sProblem = CustomerProblem(m);
  if (!sProblem.empty()) {
    state.SkipWithError(sProblem.c_str());
    return;
  }
  auto* pPage = static_cast<xmlmainpg*>(pages::GetPage(pageid::MAIN));
  state.SetLabel("customer page, " + std::to_string(pPage->GetBuild().GetBrandCount()) + " brands");
}

void BM_CustomerIdleFrame(benchmark::State& state) {
  pageharness m(SoftwareScreen());
  if (!Ready(state, m)) return;
  for (auto _ : state) {
    pages::ResetIdleTime();
    m.Frame();
  }
  Report(state, m);
}
BENCHMARK(BM_CustomerIdleFrame)->Unit(benchmark::kMicrosecond);

// The whole page invalidated and drawn again, one frame each iteration.
void TimeFullRepaints(benchmark::State& state, pageharness& m) {
  control& root = *m.Current()->GetControl(0);
  for (auto _ : state) {
    pages::ResetIdleTime();
    root.Invalidate();
    m.Frame();
  }
  Report(state, m);
}

void BM_CustomerFullRepaint(benchmark::State& state) {
  pageharness m(SoftwareScreen());
  if (!Ready(state, m)) return;
  TimeFullRepaints(state, m);
}
BENCHMARK(BM_CustomerFullRepaint)->Unit(benchmark::kMicrosecond);

void BM_CustomerFullRepaintHugeButtons(benchmark::State& state) {
  pageharness m(SoftwareScreen());
  std::ifstream in(QUORLO_FIXTURES "/ui/ui-huge-button.xml");
  std::stringstream ss;
  ss << in.rdbuf();
  if (!m.Root().WriteFile("/usr/quorlo/custom/ui.xml", ss.str())) {
    state.SkipWithError("ui.xml not written");
    return;
  }
  static_cast<xmlmainpg*>(pages::GetPage(pageid::MAIN))->LoadUi();
  m.Frame(3);
  if (!Ready(state, m)) return;
  TimeFullRepaints(state, m);
}
BENCHMARK(BM_CustomerFullRepaintHugeButtons)->Unit(benchmark::kMicrosecond);

}  // namespace
