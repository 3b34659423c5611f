// The component versions page: name and version of each software component
// (operating-system image, system manager, plug-and-play database, machine
// model, this program, the data logger), the state and firmware of up to
// two dispense-controller boards with a warning when the controller system
// does not fit, and the licence texts of the open-source software.
#pragma once

#include <stdint.h>

#include "base/textbuf.h"
#include "cmnctl/txtlabel.h"
#include "cmnctl/txtlong.h"
#include "pages/treelayout.h"

class myscrnman;

constexpr uint32_t VERSION_LINES = 8;
constexpr uint32_t VERSION_COMPONENTS = 6;

class versionpg : public treelayout {
 public:
  explicit versionpg(myscrnman* pMan);
  ~versionpg() override;

  int OnMessage(uint32_t uSource, control* pSender, int iCode, int iArg1, int iArg2) override;
  int32_t BuildRow(uint32_t uOrient, uint32_t uRow, int32_t x, int32_t y, int32_t iWidth) override;

  // Line k: name, detail and version.
  const cmnctl::txtlabel& GetCell(uint32_t k, uint32_t uPart) const { return *m_apCells[k][uPart]; }
  const cmnctl::txtlabel& GetNote() const { return m_note; }
  const textbuf& GetLicences() const { return m_licences; }

 private:
  void FillComponents();
  void FillBoard(uint32_t b);
  void PlaceLine(uint32_t uOrient, uint32_t k, int32_t x, int32_t y, int32_t iWidth);
  void ReadLicences();

  cmnctl::txtlabel* m_apCells[VERSION_LINES][3];
  cmnctl::txtlabel m_note;
  cmnctl::txtlong m_licence;
  textbuf m_licences;
};
