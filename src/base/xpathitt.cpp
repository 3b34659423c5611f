#include "base/xpathitt.h"

xpathitt::xpathitt(xmlDocPtr pDoc, xmlXPathObjectPtr pResult) : xpathcontext(nullptr), m_pResult(pResult), m_iIndex(0) {
  // An empty set has no XPath context at all.
  if (GetCount() > 0) m_pContext = NewContext(pDoc, m_pResult->nodesetval->nodeTab[0]);
}

xpathitt::~xpathitt() { xmlXPathFreeObject(m_pResult); }

bool xpathitt::IsValid() const { return m_iIndex >= 0 && m_iIndex < GetCount(); }

// Entries of deleted nodes are null: Next passes over them.
void xpathitt::Next() {
  do {
    ++m_iIndex;
  } while (m_iIndex < GetCount() && m_pResult->nodesetval->nodeTab[m_iIndex] == nullptr);
  if (m_iIndex < GetCount()) m_pContext->node = m_pResult->nodesetval->nodeTab[m_iIndex];
}

// The node and everything below it leave the set, so that neither Next nor
// freeing the result touches freed memory.
void xpathitt::ForgetNode(xmlNodePtr pNode) {
  xmlNodeSetPtr pSet = m_pResult->nodesetval;
  if (pSet == nullptr) return;
  for (int i = 0; i < pSet->nodeNr; ++i) {
    xmlNodePtr p = pSet->nodeTab[i];
    if (p == nullptr || p->type == XML_NAMESPACE_DECL) continue;
    for (xmlNodePtr q = p; q != nullptr; q = q->parent) {
      if (q == pNode) {
        pSet->nodeTab[i] = nullptr;
        break;
      }
    }
  }
}

void xpathitt::Rewind() {
  m_iIndex = 0;
  if (GetCount() > 0) m_pContext->node = m_pResult->nodesetval->nodeTab[0];
}

int xpathitt::GetCount() const { return m_pResult->nodesetval == nullptr ? 0 : m_pResult->nodesetval->nodeNr; }
