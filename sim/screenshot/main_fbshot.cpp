// bin/fbshot: writes the buffer a program shows on the simulated
// framebuffer (or a chosen buffer) to a PNG file.
//
//   fbshot [-b 0|1|2] [-r] FRAMEBUFFER-FILE OUT.png
//
// Without -r the picture is what the panel shows; with -r the PNG's RGBA
// bytes are the stored premultiplied pixels, for golden comparisons.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "screenshot/fbshot.h"

int main(int argc, char** argv) {
  int iBuffer = -1;
  bool bRaw = false;
  int i = 1;
  for (; i < argc && argv[i][0] == '-'; ++i) {
    if (strcmp(argv[i], "-r") == 0) {
      bRaw = true;
    } else if (strcmp(argv[i], "-b") == 0 && i + 1 < argc) {
      char* pEnd = nullptr;
      long l = strtol(argv[++i], &pEnd, 10);
      if (*pEnd != '\0' || l < 0 || l > 2) {
        fprintf(stderr, "fbshot: buffer must be 0, 1 or 2\n");
        return 2;
      }
      iBuffer = static_cast<int>(l);
    } else {
      break;
    }
  }
  if (argc - i != 2) {
    fprintf(stderr, "usage: fbshot [-b 0|1|2] [-r] FRAMEBUFFER-FILE OUT.png\n");
    return 2;
  }
  fbshot::image img;
  std::string sErr;
  if (!fbshot::Capture(argv[i], iBuffer, img, sErr) || !fbshot::WritePng(argv[i + 1], img, bRaw, sErr)) {
    fprintf(stderr, "fbshot: %s\n", sErr.c_str());
    return 1;
  }
  return 0;
}
