// The sample machine's customer page on the software canvas, as the
// program shows it after start-up: one whole frame (touch poll, page
// ticks, render pass, flip) with nothing changed, and one in which the
// whole page is repainted. The target's frame is 10 ms; a full repaint of
// the customer page is meant to take under 2 ms on the host.
#include <benchmark/benchmark.h>

#include "pages.h"
#include "pages/page.h"
#include "support/pageharness.h"
#include "winman/control.h"
#include "pages/xmlmainpg.h"
#include "images.h"
#include "controls/flexibtn.h"
#include "controls/scaleimg.h"
#include <stdio.h>
#include <unistd.h>
#include <typeinfo>
#include "winman/refresh.h"

namespace {

// The customer page on show with its pictures loaded. Every frame counts as
// activity, so the page stays on show and never gives way to the screen
// saver or sleep.
control& CustomerRoot(pageharness& m) {
  for (int i = 0; i < 150; ++i) {
    usleep(2000);
    images::Tick();
    m.Frame();
  }
  pages::SetMainPage(0);
  m.Frame(5);
  control* pRoot = pages::GetPage(pageid::MAIN)->GetControl(0);
  return *pRoot;
}

void BM_CustomerIdleFrame(benchmark::State& state) {
  pageharness m({nullptr, nullptr, true});
  CustomerRoot(m);
  for (auto _ : state) {
    pages::ResetIdleTime();
    m.Frame();
  }
  (void)m.Shows("tmpbench-customer");
  {
    auto* pg = static_cast<xmlmainpg*>(pages::GetPage(pageid::MAIN));
    flexibtn* b = pg->GetBuild().GetStack(1).FindButton(100);
    rect r = b ? b->GetScreenRect() : rect{};
    fprintf(stderr, "DBG btn100 %p state %d vis %d rect %d,%d %ux%u img %u\n", (void*)b, b ? b->GetState() : -9, b ? b->IsVisible() : -1, r.x, r.y, r.w, r.h,
            images::GetImage(IMGCAT_BRAND_GFX, 0).GetWidth());
    for (control* c = b; c; c = c->GetParent()) fprintf(stderr, "  chain %s vis %d\n", typeid(*c).name(), c->IsVisible());
    for (uint32_t k = 0; k < 6; ++k) fprintf(stderr, "brand img %u: %ux%u px %08x\n", k, images::GetImage(IMGCAT_BRAND_GFX, k).GetWidth(), images::GetImage(IMGCAT_BRAND_GFX, k).GetHeight(), images::GetImage(IMGCAT_BRAND_GFX, k).GetPixel(80, 80));
    fprintf(stderr, "style %p parts: %d\n", (void*)b, b->GetContainer(true) ? b->GetContainer(true)->GetCount() : -1);
    for (int32_t id : {0, 100, 101, 102}) { uint32_t uSet = 0; int32_t iIdx = 0; pg->GetItemGraphics(1, id, 0, &uSet, &iIdx);
      fprintf(stderr, "item %d set %x idx %d img %ux%u\n", id, uSet, iIdx, uSet ? images::GetImage(uSet, iIdx).GetWidth() : 0, uSet ? images::GetImage(uSet, iIdx).GetHeight() : 0); }
    for (int k = 0; k < FLEXILOC_COUNT; ++k) if (scaleimg* sp = b->GetPart(k)) { rect pr = sp->GetScreenRect(); fprintf(stderr, "part %d vis %d rect %d,%d %ux%u\n", k, sp->IsVisible(), pr.x, pr.y, pr.w, pr.h); }
    fprintf(stderr, "place scale %f alpha %d\n", b->GetPlace().scale, (int)b->GetPlace().alpha);
    fprintf(stderr, "root of screen %s\n", typeid(*winman::GetRoot(0)).name());
  }

  state.SetLabel(m.Current() == pages::GetPage(pageid::MAIN) ? "customer page" : "not the customer page");
}
BENCHMARK(BM_CustomerIdleFrame)->Unit(benchmark::kMicrosecond);

void BM_CustomerFullRepaint(benchmark::State& state) {
  pageharness m({nullptr, nullptr, true});
  control& root = CustomerRoot(m);
  for (auto _ : state) {
    pages::ResetIdleTime();
    root.Invalidate();
    m.Frame();
  }
  state.SetLabel(m.Current() == pages::GetPage(pageid::MAIN) ? "customer page" : "not the customer page");
}
BENCHMARK(BM_CustomerFullRepaint)->Unit(benchmark::kMicrosecond);

}  // namespace
