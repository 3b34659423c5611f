#include "base/xpathdoc.h"

#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <new>

#include <libxml/parser.h>

namespace {

// No blank text nodes; never a network fetch. Without XML_PARSE_NOENT and
// XML_PARSE_DTDLOAD, entities are not substituted and no external DTD is
// loaded, whatever the document asks for.
const int PARSE_OPTIONS = XML_PARSE_NOBLANKS | XML_PARSE_NONET;

// Read callback state for a file read no further than its size at opening.
struct filereader {
  FILE* pFile;
  long lLeft;  // bytes still to read; -1 reads to the end of the file
};

int ReadFile(void* pv, char* pBuffer, int iLength) {
  filereader* pReader = static_cast<filereader*>(pv);
  if (iLength <= 0) return 0;
  size_t uWant = static_cast<size_t>(iLength);
  if (pReader->lLeft >= 0 && static_cast<unsigned long>(pReader->lLeft) < uWant) {
    uWant = static_cast<size_t>(pReader->lLeft);
  }
  if (uWant == 0) return 0;
  size_t uRead = fread(pBuffer, 1, uWant, pReader->pFile);
  if (uRead == 0 && ferror(pReader->pFile)) return -1;
  if (pReader->lLeft >= 0) pReader->lLeft -= static_cast<long>(uRead);
  return static_cast<int>(uRead);
}

xpathdoc* ParseFile(FILE* pFile, long lSize) {
  filereader reader = {pFile, lSize};
  return xpathdoc::Adopt(xmlReadIO(ReadFile, nullptr, &reader, nullptr, nullptr, PARSE_OPTIONS));
}

const char* SaveEncoding(xmlDocPtr pDoc) {
  return pDoc->encoding != nullptr ? reinterpret_cast<const char*>(pDoc->encoding) : "utf-8";
}

// Flushes a written file or a folder to the storage device.
bool SyncPath(const char* pszPath, int iFlags) {
  int fd = open(pszPath, iFlags | O_CLOEXEC);
  if (fd < 0) return false;
  bool bOk = fsync(fd) == 0;
  if (close(fd) != 0) bOk = false;
  return bOk;
}

}  // namespace

xpathdoc::xpathdoc(xmlXPathContextPtr pContext, xmlDocPtr pDoc) : xpathcontext(pContext), m_pDoc(pDoc) {}

xpathdoc::~xpathdoc() {
  // The XPath context goes first: it refers to the document.
  if (m_pContext != nullptr) xmlXPathFreeContext(m_pContext);
  m_pContext = nullptr;
  xmlFreeDoc(m_pDoc);
}

xpathdoc* xpathdoc::Adopt(xmlDocPtr pDoc) {
  if (pDoc == nullptr) return nullptr;
  xmlXPathContextPtr pContext = nullptr;
  try {
    pContext = NewContext(pDoc, reinterpret_cast<xmlNodePtr>(pDoc));
    return new xpathdoc(pContext, pDoc);
  } catch (...) {
    if (pContext != nullptr) xmlXPathFreeContext(pContext);
    xmlFreeDoc(pDoc);
    throw;
  }
}

xpathdoc* xpathdoc::FromXmlDoc(xmlDocPtr pDoc) { return Adopt(pDoc); }

xpathdoc* xpathdoc::Open(const char* pszPath) {
  if (pszPath == nullptr) return nullptr;
  return Adopt(xmlReadFile(pszPath, nullptr, PARSE_OPTIONS));
}

xpathdoc* xpathdoc::Open(const wchar_t* pszPath) {
  utf8str sPath(pszPath);
  FILE* pFile = fopen(sPath.c_str(), "rb");
  if (pFile == nullptr) return nullptr;
  xpathdoc* pDoc = nullptr;
  if (fseek(pFile, 0, SEEK_END) == 0) {
    long lSize = ftell(pFile);
    if (lSize >= 0 && fseek(pFile, 0, SEEK_SET) == 0) {
      try {
        pDoc = ParseFile(pFile, lSize);
      } catch (...) {
        fclose(pFile);
        throw;
      }
    }
  }
  fclose(pFile);
  return pDoc;
}

xpathdoc* xpathdoc::FromMemory(const void* pData, unsigned uSize) {
  if (pData == nullptr || uSize > static_cast<unsigned>(INT_MAX)) return nullptr;
  return Adopt(xmlReadMemory(static_cast<const char*>(pData), static_cast<int>(uSize), nullptr, nullptr,
                             PARSE_OPTIONS));
}

xpathdoc* xpathdoc::Read(FILE* pFile) {
  if (pFile == nullptr) return nullptr;
  return ParseFile(pFile, -1);
}

xpathdoc* xpathdoc::Create(const xpathstr& rootName) {
  xmlDocPtr pDoc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
  if (pDoc == nullptr) throw std::bad_alloc();
  xmlNodePtr pRoot = xmlNewNode(nullptr, reinterpret_cast<const xmlChar*>(rootName.c_str()));
  if (pRoot == nullptr) {
    xmlFreeDoc(pDoc);
    throw std::bad_alloc();
  }
  xmlDocSetRootElement(pDoc, pRoot);
  return Adopt(pDoc);
}

bool xpathdoc::Save(const char* pszPath) {
  if (pszPath == nullptr || pszPath[0] == 0) return false;
  // The new text goes to a temporary file in the same folder, reaches the
  // disk and only then replaces the old file, so a failed write or a power
  // cut leaves either the old or the new document, never a broken one.
  utf8str sTemp(pszPath);
  sTemp += ".tmp";
  unlink(sTemp.c_str());
  bool bOk = xmlSaveFormatFileEnc(sTemp.c_str(), m_pDoc, SaveEncoding(m_pDoc), 1) >= 0;
  if (bOk) {
    // The replacement keeps the access mode of the file it replaces.
    struct stat st;
    if (stat(pszPath, &st) == 0 && S_ISREG(st.st_mode)) chmod(sTemp.c_str(), st.st_mode & 07777);
    bOk = SyncPath(sTemp.c_str(), O_RDONLY) && rename(sTemp.c_str(), pszPath) == 0;
  }
  if (!bOk) {
    unlink(sTemp.c_str());
    return false;
  }
  // The rename itself is made durable by flushing the folder.
  const char* pszSlash = strrchr(pszPath, '/');
  utf8str sDir = pszSlash == nullptr ? utf8str(".") : pszSlash == pszPath ? utf8str("/") : utf8str(pszPath, static_cast<unsigned>(pszSlash - pszPath));
  SyncPath(sDir.c_str(), O_RDONLY | O_DIRECTORY);
  return true;
}

bool xpathdoc::Save(const wchar_t* pszPath) {
  utf8str sPath(pszPath);
  return Save(sPath.c_str());
}

bool xpathdoc::Save(FILE* pFile) {
  if (pFile == nullptr) return false;
  // The same serialisation as a save to a path, written to the open file.
  xmlChar* pText = nullptr;
  int iSize = 0;
  xmlDocDumpFormatMemoryEnc(m_pDoc, &pText, &iSize, SaveEncoding(m_pDoc), 1);
  if (pText == nullptr) return false;
  bool bOk = iSize >= 0 && fwrite(pText, 1, static_cast<size_t>(iSize), pFile) == static_cast<size_t>(iSize) &&
             fflush(pFile) == 0;
  xmlFree(pText);
  return bOk;
}

xmlDocPtr xpathdoc::GetDoc() const { return m_pDoc; }
