/*
 * Builds a page table in which each slot makes a page that reports into one log and two per-slot
 * counter arrays. Messages and notifications go through Record, while ticks and taps are counted
 * directly. The slot number is a template argument of the maker, since a maker receives nothing
 * but the manager and could not otherwise tell which slot it serves.
 */
#include "support/recpage.h"

#include "winman/gesture.h"
#include "winman/simplecontrols.h"

namespace recpage {

std::function<void(const entry&)> vOnEntry;

namespace {

const rect FULL = {0, 0, 1024, 768};
std::vector<entry> vLog;
uint32_t vauTicks[pages::TABLE_SLOTS];
uint32_t vauTaps[pages::TABLE_SLOTS];

void Record(const entry& e) {
  // The hook runs before the append, so a delivery that the hook itself causes is logged ahead of
  // the one that triggered it.
  if (vOnEntry) vOnEntry(e);
  vLog.push_back(e);
}

// Takes every press on the page and counts the taps.
class tapcatcher : public control {
 public:
  tapcatcher(control* pParent, uint32_t uSlot) : control(pParent), m_uSlot(uSlot) { SetRect(FULL); }
  int OnGesture(gestureevent* pEvent) override {
    // The press must ask for taps through its flags for the TAP event to be counted below.
    if (pEvent->m_iType == gesturetype::PRESS) pEvent->m_uFlags |= gestureflag::TAP;
    if (pEvent->m_iType == gesturetype::TAP) ++vauTaps[m_uSlot];
    return 1;
  }

 private:
  uint32_t m_uSlot;
};

class derivedpage : public page {
 public:
  explicit derivedpage(uint32_t uSlot)
      : m_uSlot(uSlot), m_root(this, 1, false, FULL), m_fill(&m_root, Colour(uSlot)), m_tap(&m_root, uSlot) {}
  control* GetControl(uint32_t uScreen) override { return uScreen == 0 ? &m_root : nullptr; }
  void Tick(uint32_t) override { ++vauTicks[m_uSlot]; }
  int OnMessage(uint32_t uSource, control*, int iCode, int iArg1, int iArg2) override {
    Record(entry{m_uSlot, uSource, iCode, iArg1, iArg2});
    return 0;
  }

 private:
  uint32_t m_uSlot;
  // Declared before the fill and the tap catcher, which take it as their parent: members are built
  // in this order and destroyed in reverse.
  pagestack m_root;
  controlfill m_fill;
  tapcatcher m_tap;
};

class stackscreen : public controlstack {
 public:
  explicit stackscreen(uint32_t uSlot)
      : controlstack(nullptr, false, FULL), m_uSlot(uSlot), m_fill(this, Colour(uSlot)), m_tap(this, uSlot) {}
  void Tick() override {
    ++vauTicks[m_uSlot];
    controlstack::Tick();
  }
  int OnNotify(control*, int iCode, int iArg1, int iArg2) override {
    Record(entry{m_uSlot, 2, iCode, iArg1, iArg2});
    return 0;
  }

 private:
  uint32_t m_uSlot;
  controlfill m_fill;
  tapcatcher m_tap;
};

template <uint32_t SLOT>
page* Make(myscrnman*) {
  if (IsDerived(SLOT)) return new derivedpage(SLOT);
  return new pagedefault(new stackscreen(SLOT));
}

template <uint32_t... SLOTS>
struct maketable {
  static constexpr pages::pagemaker TABLE[sizeof...(SLOTS)] = {&Make<SLOTS>...};
};

// Counts down to build the list 0 to N-1: sequence<3> derives from sequence<2, 2>, then
// sequence<1, 1, 2>, then sequence<0, 0, 1, 2>, which inherits the table for slots 0, 1 and 2.
template <uint32_t N, uint32_t... SLOTS>
struct sequence : sequence<N - 1, N - 1, SLOTS...> {};
template <uint32_t... SLOTS>
struct sequence<0, SLOTS...> : maketable<SLOTS...> {};

}  // namespace

std::vector<entry>& Log() { return vLog; }
uint32_t Ticks(uint32_t uSlot) { return vauTicks[uSlot]; }
uint32_t Taps(uint32_t uSlot) { return vauTaps[uSlot]; }
void ClearCounts() {
  for (uint32_t u = 0; u < pages::TABLE_SLOTS; ++u) vauTicks[u] = vauTaps[u] = 0;
}

const pages::pagemaker* Table() { return sequence<pages::TABLE_SLOTS>::TABLE; }

bool IsDerived(uint32_t uSlot) { return uSlot >= pageid::MAIN || uSlot % 2 == 0; }

// Multiplying spreads neighbouring slots apart, and the last OR keeps each channel at 0x40 or more
// with full alpha: slot 0 gives 0xFF404040, slot 1 gives 0xFF6F5B77.
uint32_t Colour(uint32_t uSlot) { return 0xFF000000u | ((uSlot * 0x2F1B37u) & 0xFFFFFFu) | 0x404040u; }

}  // namespace recpage
