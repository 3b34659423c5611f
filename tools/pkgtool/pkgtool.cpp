// Writes package archives: an optional executable in front, the version
// word, the indexed directory, for version 2 the keyed area with its items,
// then the indexed items. With -x item 0 becomes the XML index of the named
// resources that follow (their names, item numbers and image types), the
// form of the program's own resource package.
//
//   pkgtool -o OUT [-v 1|2] [-p PREFIX] [-k KEY=FILE]... [-x] [NAME=]FILE...
//
// The written file is read back with the product's reader, so a prefix whose
// headers do not end where the archive starts is refused.
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/package.h"

namespace {

struct item {
  std::string sName;
  std::string sData;
};

bool Slurp(const std::string& sPath, std::string& sOut) {
  std::ifstream in(sPath, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  sOut = ss.str();
  return true;
}

void Put16(std::string& s, uint32_t u) {
  s += static_cast<char>(u & 0xFF);
  s += static_cast<char>((u >> 8) & 0xFF);
}

void Put32(std::string& s, uint32_t u) {
  Put16(s, u & 0xFFFF);
  Put16(s, u >> 16);
}

std::string XmlEscape(const std::string& s) {
  std::string sOut;
  for (char c : s) {
    switch (c) {
      case '&': sOut += "&amp;"; break;
      case '<': sOut += "&lt;"; break;
      case '>': sOut += "&gt;"; break;
      case '"': sOut += "&quot;"; break;
      default: sOut += c;
    }
  }
  return sOut;
}

std::string ImageType(const std::string& sName) {
  size_t uDot = sName.rfind('.');
  std::string sExt = uDot == std::string::npos ? "" : sName.substr(uDot + 1);
  for (char& c : sExt) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  if (sExt == "png") return "image/png";
  if (sExt == "tga") return "image/tga";
  return "application/octet-stream";
}

int Usage() {
  fprintf(stderr, "usage: pkgtool -o OUT [-v 1|2] [-p PREFIX] [-k KEY=FILE]... [-x] [NAME=]FILE...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string sOut, sPrefixPath;
  uint32_t uVersion = 1;
  bool bIndex = false;
  std::vector<item> vKeyed, vItems;
  for (int i = 1; i < argc; ++i) {
    std::string sArg = argv[i];
    bool bHasValue = i + 1 < argc;
    if (sArg == "-o" && bHasValue) {
      sOut = argv[++i];
    } else if (sArg == "-v" && bHasValue) {
      uVersion = static_cast<uint32_t>(atoi(argv[++i]));
    } else if (sArg == "-p" && bHasValue) {
      sPrefixPath = argv[++i];
    } else if (sArg == "-x") {
      bIndex = true;
    } else if (sArg == "-k" && bHasValue) {
      std::string s = argv[++i];
      size_t uEq = s.find('=');
      if (uEq != 4) return Usage();  // keys are four bytes
      item it{s.substr(0, 4), ""};
      if (!Slurp(s.substr(5), it.sData)) {
        fprintf(stderr, "pkgtool: cannot read %s\n", s.c_str() + 5);
        return 1;
      }
      vKeyed.push_back(it);
    } else if (!sArg.empty() && sArg[0] == '-') {
      return Usage();
    } else {
      size_t uEq = sArg.find('=');
      item it{uEq == std::string::npos ? sArg : sArg.substr(0, uEq), ""};
      std::string sPath = uEq == std::string::npos ? sArg : sArg.substr(uEq + 1);
      if (!Slurp(sPath, it.sData)) {
        fprintf(stderr, "pkgtool: cannot read %s\n", sPath.c_str());
        return 1;
      }
      vItems.push_back(it);
    }
  }
  if (sOut.empty() || (uVersion != 1 && uVersion != 2) || (uVersion == 1 && !vKeyed.empty())) return Usage();
  if (vKeyed.size() > PKG_KEY_MAX) return Usage();

  if (bIndex) {
    std::string sXml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<archive>\n  <resources>\n";
    for (size_t u = 0; u < vItems.size(); ++u)
      sXml += "    <resource name=\"" + XmlEscape(vItems[u].sName) + "\" idx=\"" + std::to_string(u + 1) +
              "\" type=\"" + ImageType(vItems[u].sName) + "\"/>\n";
    sXml += "  </resources>\n</archive>\n";
    vItems.insert(vItems.begin(), item{"index.xml", sXml});
  }

  std::string sPrefix;
  if (!sPrefixPath.empty() && !Slurp(sPrefixPath, sPrefix)) {
    fprintf(stderr, "pkgtool: cannot read %s\n", sPrefixPath.c_str());
    return 1;
  }

  // Keyed items lie inside the keyed area, whose offsets and size are u16.
  std::string sArea;
  if (uVersion == 2) {
    uint64_t uAreaSize = 8ull * (vKeyed.size() + 1);
    for (const item& it : vKeyed) uAreaSize += it.sData.size();
    if (uAreaSize > 0xFFFF) {
      fprintf(stderr, "pkgtool: keyed items exceed 64 KiB\n");
      return 1;
    }
    Put32(sArea, PKG_KEY_MAGIC);
    Put16(sArea, static_cast<uint32_t>(vKeyed.size()));
    Put16(sArea, static_cast<uint32_t>(uAreaSize));
    uint32_t uOff = 8u * static_cast<uint32_t>(vKeyed.size() + 1);
    for (const item& it : vKeyed) {
      sArea += it.sName;
      Put16(sArea, uOff);
      Put16(sArea, static_cast<uint32_t>(it.sData.size()));
      uOff += static_cast<uint32_t>(it.sData.size());
    }
    for (const item& it : vKeyed) sArea += it.sData;
  }

  std::string sArchive;
  Put32(sArchive, uVersion);
  Put32(sArchive, static_cast<uint32_t>(vItems.size()));
  uint64_t uOff = 8ull * (vItems.size() + 1) + sArea.size();
  for (const item& it : vItems) {
    if (uOff + it.sData.size() + sPrefix.size() > UINT32_MAX) {
      fprintf(stderr, "pkgtool: archive exceeds 4 GiB\n");
      return 1;
    }
    Put32(sArchive, static_cast<uint32_t>(uOff));
    Put32(sArchive, static_cast<uint32_t>(it.sData.size()));
    uOff += it.sData.size();
  }
  sArchive += sArea;
  for (const item& it : vItems) sArchive += it.sData;
  // A bare archive shorter than its smallest valid form gets padding.
  while (sArchive.size() < 16) sArchive += '\0';

  FILE* pFile = fopen(sOut.c_str(), "w+b");
  if (!pFile) {
    fprintf(stderr, "pkgtool: cannot write %s\n", sOut.c_str());
    return 1;
  }
  bool bOk = fwrite(sPrefix.data(), 1, sPrefix.size(), pFile) == sPrefix.size() &&
             fwrite(sArchive.data(), 1, sArchive.size(), pFile) == sArchive.size() && fflush(pFile) == 0;
  package* pPkg = bOk ? package::Open(pFile) : nullptr;
  bOk = pPkg && pPkg->GetBase() == sPrefix.size() && pPkg->GetItemCount(PKG_SECTION_INDEX) == vItems.size();
  delete pPkg;
  fclose(pFile);
  if (!bOk) {
    fprintf(stderr, "pkgtool: %s does not read back (prefix not a recognised image?)\n", sOut.c_str());
    remove(sOut.c_str());
    return 1;
  }
  return 0;
}
