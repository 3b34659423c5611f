// A finger dragged over the colour page's hue and saturation field on the
// software canvas, as a technician chooses a ribbon colour: one touch step
// and one whole frame (touch poll, page, cursor, swatch, scroll bars and
// edits in step, drawing) per iteration, back and forth across the field.
// The target's frame is 10 ms.
#include <benchmark/benchmark.h>

#include "base/rgbcolor.h"
#include "pages.h"
#include "pages/colorpg.h"
#include "pages/navtrail.h"
#include "support/pageharness.h"

namespace {

void BM_ColourPickerDrag(benchmark::State& state) {
  pagemachine machine;
  machine.bSoftwareScreen = true;
  pageharness m(machine);
  m.LogIn(pageuser::MANAGER);
  navtrail::GoTo(pageid::LIGHTING);
  colorpg::Setup(rgbcolor::FromRgb(200, 40, 90), nullptr, 0, state.range(0) != 0);
  navtrail::GoTo(pageid::COLOR);
  m.Frame(3);
  int x = 150, y = 120, dx = 7, dy = 5;
  m.Ui().Press(x, y);
  m.Ui().MoveTo(x, y);
  const colorpg& page = *static_cast<colorpg*>(pages::GetPage(pageid::COLOR));
  uint64_t uChanged = 0;
  for (auto _ : state) {
    const rgbcolor before = page.GetColour();
    x += dx;
    y += dy;
    if (x < 120 || x > 610) dx = -dx;
    if (y < 100 || y > 590) dy = -dy;
    m.Ui().MoveTo(x, y);
    uChanged += page.GetColour() != before;
  }
  m.Ui().Lift();
  // Share of the frames in which the chosen colour changed.
  state.counters["changed"] = double(uChanged) / double(state.iterations());
  state.SetLabel(state.range(0) ? "LED colour" : "plain colour");
}
BENCHMARK(BM_ColourPickerDrag)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
