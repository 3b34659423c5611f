// Long texts (licence files) on the software canvas: a text of about 60 KB
// in a 700-pixel wide control as tall as all its lines, drawn with the clip
// of one 50-pixel band (what a scroller repaints after a small move) and
// with the clip of the whole screen, and broken into lines once.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "cmnctl/screenman.h"
#include "cmnctl/txtlong.h"
#include "gfx/bmpfont.h"
#include "gfx/gfxdc.h"

namespace {

scrndesc Desc() {
  scrndesc d = {};
  d.m_auScale[0] = d.m_auScale[1] = 123;
  d.m_uWidth = 1024;
  d.m_uHeight = 768;
  d.m_uCellW = d.m_uCellH = 50;
  d.m_uGap = 1;
  for (scrntextstyle& s : d.m_aStyles) s = {vFontSmall, 5, 5, 22};
  return d;
}

std::wstring Licence() {
  std::wstring s;
  while (s.size() < 60000)
    s += L"Permission is hereby granted, free of charge, to any person obtaining a copy of this software and "
         L"associated documentation files, to deal in the software without restriction.\n";
  return s;
}

void DrawBand(benchmark::State& state) {
  const scrndesc d = Desc();
  cmnctl::screenman man(&d, 0);
  const std::wstring sText = Licence();
  cmnctl::txtlong text(&man, 0, nullptr);
  text.SetRect({0, 0, 700, 100});
  text.SetText(sText.c_str());
  const uint32_t uHeight = static_cast<uint32_t>(text.GetHeight());
  text.SetRect({0, 0, 700, uHeight});
  std::vector<uint32_t> v(1024 * 768, 0);
  gfxdc dc(v.data(), 1024, 768, 1024);
  const int32_t iBand = static_cast<int32_t>(state.range(0));
  rectrgn rgn;
  rgn.AddRect({0, 0, 1024, static_cast<uint32_t>(iBand)});
  dc.SetClipRegion(rgn);
  // The control's middle lies at the top of the screen, as when scrolled.
  const int32_t iScroll = -static_cast<int32_t>(uHeight / 2);
  dc.SetOrigin(0, iScroll);
  for (auto _ : state) {
    text.Draw(dc, {0, iScroll, 700, uHeight}, nullptr);
    benchmark::DoNotOptimize(v.data());
  }
  state.counters["lines"] = static_cast<double>(text.GetLineStarts().size() - 1);
}
BENCHMARK(DrawBand)->Arg(50)->Arg(768)->Unit(benchmark::kMicrosecond);

void BreakLines(benchmark::State& state) {
  const scrndesc d = Desc();
  cmnctl::screenman man(&d, 0);
  const std::wstring sText = Licence();
  cmnctl::txtlong text(&man, 0, nullptr);
  text.SetText(sText.c_str());
  uint32_t uWidth = 700;
  for (auto _ : state) {
    text.SetRect({0, 0, uWidth, 100});
    uWidth ^= 1;  // a new width every time: the lines are broken again
    benchmark::DoNotOptimize(text.GetHeight());
  }
}
BENCHMARK(BreakLines)->Unit(benchmark::kMicrosecond);

}  // namespace
