// touchinject FIFO [COMMAND...]: feeds touch records into the FIFO that a
// host run names as its touch device. Commands come from the arguments (one
// per argument, e.g. "tap 100 200") or, without any, one per line on
// standard input: tap X Y, press X Y, move X Y, release, close.
#include <stdio.h>

#include <iostream>
#include <string>

#include "touch/injector.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: %s FIFO [COMMAND...]\n", argv[0]);
    return 2;
  }
  touchsim::injector inj;
  if (!inj.Open(argv[1])) {
    perror(argv[1]);
    return 1;
  }
  int iStatus = 0;
  auto run = [&](const std::string& sLine) {
    if (sLine.empty()) return;
    if (!inj.Command(sLine)) {
      fprintf(stderr, "bad command: %s\n", sLine.c_str());
      iStatus = 1;
    }
  };
  if (argc > 2) {
    for (int i = 2; i < argc; ++i) run(argv[i]);
  } else {
    std::string sLine;
    while (std::getline(std::cin, sLine)) run(sLine);
  }
  return iStatus;
}
