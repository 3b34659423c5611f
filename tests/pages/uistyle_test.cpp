/*
 * Checks how layout XML becomes placement values and per-state button styles. The first test reads
 * single items over the defaults, covering clamping, bad numbers and a null iterator. The second
 * loads named styles from one document into a map and compares the seven states of a style, each
 * built up in layers where a later layer overrides only the fields it names. Styles must be loaded
 * before they can be found, and clearing the map drops them.
 */
#include "pages/uistyle.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/xpathdoc.h"
#include "base/xpathitt.h"
#include "images.h"

namespace {

// The length is passed explicitly, and the caller owns the parsed document.
std::unique_ptr<xpathdoc> Doc(const std::string& s) {
  return std::unique_ptr<xpathdoc>(xpathdoc::FromMemory(s.data(), static_cast<unsigned>(s.size())));
}

TEST(UiStyle, ItemFields) {
  struct row {
    const char* pszItem;
    flexiplace place;
  };
  // Fields missing from the XML keep their defaults. Opacity is scaled to 0..255 and rounded, so
  // 0.5 gives 127.5 and then 128, while 2 and -1 are clamped to 255 and 0. A position of 99999999
  // stops at 32767 and a scale of 1e30 at 64. Unparsable text and NaN read as 0, an unknown anchor
  // keeps 4, and "hide" wins even when "unhide" follows it.
  const row cases[] = {
      {"", {0, 0, 0, 1.0f, 255, 0, 4}},
      // "y" is the horizontal position, "x" the vertical one
      {"<y>100</y><x>40</x><z>3</z>", {100, 40, 3, 1.0f, 255, 0, 4}},
      {"<s>0.5</s><a>0.5</a><anchor>UR</anchor>", {0, 0, 0, 0.5f, 128, 0, 8}},
      {"<a>2</a><anchor>XX</anchor><hide/><unhide/>", {0, 0, 0, 1.0f, 255, 1, 4}},
      {"<a>-1</a><unhide/><anchor>LL</anchor>", {0, 0, 0, 1.0f, 0, 0, 0}},
      {"<y>abc</y><x>99999999</x><s>1e30</s>", {0, 32767, 0, 64.0f, 255, 0, 4}},
      {"<s>nan</s><a>nan</a>", {0, 0, 0, 0.0f, 0, 0, 4}},
  };
  for (const row& t : cases) {
    auto pDoc = Doc(std::string("<item>") + t.pszItem + "</item>");
    std::unique_ptr<xpathitt> pIt(pDoc->Select(L"item"));
    // Each row starts from fresh defaults, so no value carries over from the row before.
    flexiplace p = uistyle::NewItem();
    uistyle::ReadItem(pIt.get(), &p);
    EXPECT_EQ(p.x, t.place.x) << t.pszItem;
    EXPECT_EQ(p.y, t.place.y) << t.pszItem;
    EXPECT_EQ(p.z, t.place.z) << t.pszItem;
    EXPECT_FLOAT_EQ(p.scale, t.place.scale) << t.pszItem;
    EXPECT_EQ(p.alpha, t.place.alpha) << t.pszItem;
    EXPECT_EQ(p.hidden, t.place.hidden) << t.pszItem;
    EXPECT_EQ(p.anchor, t.place.anchor) << t.pszItem;
  }
  flexiplace p = uistyle::NewItem();
  // A null iterator must leave the defaults in place.
  uistyle::ReadItem(nullptr, &p);
  EXPECT_EQ(p.anchor, 4u);
}

const char* const STYLES = R"(<ui>
  <graphics><gfx><src>a.png</src><id>frame</id></gfx><gfx><src>b.png</src><id>glow</id></gfx></graphics>
  <styles>
    <style id="brand">
      <touch>frame</touch><dec1>glow</dec1><dec2>nothing</dec2>
      <all><main><s>0.9</s></main><dec1><hide/></dec1></all>
      <all><main><s>0.1</s></main></all>
      <ready><gfx>gfx</gfx></ready>
      <notready><main><a>0.5</a></main></notready>
      <active><gfx>pressgfx</gfx><dec1><unhide/></dec1></active>
      <inactive><gfx>gray</gfx></inactive>
      <soall><gfx>outgfx</gfx><dec2><y>7</y></dec2></soall>
      <soldoutinactive><main><s>0.7</s></main></soldoutinactive>
    </style>
    <style id="plain"><ready><main><y>5</y></main></ready></style>
  </styles></ui>)";

TEST(UiStyle, StatesStartFromAllThenTwinAndSoldOutThenTheirOwn) {
  auto pDoc = Doc(STYLES);
  uidefinfo d;
  d.vGraphics = {{L"frame", IMGCAT_CUSTOM, 1, L"a.png"}, {L"glow", IMGCAT_CUSTOM, 2, L"b.png"}};
  uistylemap m;
  m.LoadStyle(*pDoc, d, L"brand");
  m.LoadStyle(*pDoc, d, L"brand");  // built once
  m.LoadStyle(*pDoc, d, L"absent");
  ASSERT_EQ(m.GetCount(), 1u);
  EXPECT_EQ(m.FindStyle(L"absent"), nullptr);
  const flexistyle* p = m.FindStyle(L"brand");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->uTouchSet, IMGCAT_CUSTOM);
  EXPECT_EQ(p->uTouchIndex, 1u);
  EXPECT_EQ(p->uDec1Index, 2u);
  EXPECT_EQ(p->uDec2Set, 0u);  // unknown graphic
  // The style names no cursor, so these values and the opacity of 220 checked below are defaults.
  EXPECT_EQ(p->uCursorSet, IMGCAT_MENU);
  EXPECT_EQ(p->uCursorIndex, 57u);
  struct row {
    // Picture number picked by the last "gfx" applied: gfx 0, pressgfx 1, outgfx 2, gray 3.
    uint32_t uVersion;
    float fScale;
    uint8_t uAlpha;
    uint8_t bDec1Hidden;
    int32_t iDec2X;
  };
  // Indexed by state number. The last row, traced: "all" gives scale 0.9 and hides dec1,
  // "inactive" sets picture 3, "soall" replaces it with 2 and moves dec2 to 7, then its own block
  // sets scale 0.7.
  const row states[7] = {
      {0, 0.9f, 255, 1, 0},  // ready: only the first "all" counts
      {0, 0.9f, 128, 1, 0},  // notready
      {1, 0.9f, 255, 0, 0},  // active
      {3, 0.9f, 255, 1, 0},  // inactive
      {2, 0.9f, 255, 1, 7},  // soldout: ready, then soall
      {2, 0.9f, 128, 1, 7},  // soldoutnotready: notready, then soall
      {2, 0.7f, 255, 1, 7},  // soldoutinactive: inactive, soall, its own
  };
  for (uint32_t s = 0; s < 7; s++) {
    const flexistatestyle& st = p->aState[s];
    EXPECT_EQ(st.uVersion, states[s].uVersion) << "state " << s;
    EXPECT_FLOAT_EQ(st.aPlace[FLEXILOCMAIN].scale, states[s].fScale) << "state " << s;
    EXPECT_EQ(st.aPlace[FLEXILOCMAIN].alpha, states[s].uAlpha) << "state " << s;
    EXPECT_EQ(st.aPlace[FLEXILOCDEC1].hidden, states[s].bDec1Hidden) << "state " << s;
    EXPECT_EQ(st.aPlace[FLEXILOCDEC2].x, states[s].iDec2X) << "state " << s;
    EXPECT_EQ(st.aPlace[FLEXILOCCURSOR].alpha, 220) << "state " << s;
  }
  // Without "soall" the sold-out states take no twin.
  m.LoadStyle(*pDoc, d, L"plain");
  const flexistyle* q = m.FindStyle(L"plain");
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->aState[0].aPlace[FLEXILOCMAIN].x, 5);
  // The 5 set for ready would show here if the twin had been applied.
  EXPECT_EQ(q->aState[4].aPlace[FLEXILOCMAIN].x, 0);
  m.Clear();
  EXPECT_EQ(m.FindStyle(L"brand"), nullptr);
}

}  // namespace
