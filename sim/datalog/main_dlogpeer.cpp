// bin/dlogpeer: the simulated data logger as a program.
//
//   dlogpeer [--name NAME] [--fixtures DIR]
//
// Listens on the abstract stream socket NAME ("Quorlo_DataLog" unless given)
// and prints "dlogpeer: NAME" as its first line. Every message received is
// printed as one line "rx TEXT" (newlines in it as "\n", answers included);
// connections are printed as "connected" and "disconnected". Commands on
// stdin, one per line:
//   send FILE          the file (below DIR when relative) as one document
//   two FILE FILE      both documents in one write
//   lone               a lone NUL (an empty message)
//   split N            later writes go out N bytes at a time (0: whole)
//   stopreading on|off leave what arrives in the socket
//   closeafter N       close once a message has N bytes (0: never)
//   close              drop the connection now
// Ends on SIGINT or SIGTERM; end of stdin only ends the commands.
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <sstream>
#include <string>

#include "datalog/peer.h"

namespace {

volatile sig_atomic_t vbStop = 0;

void OnSignal(int) { vbStop = 1; }

std::string Escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\\') {
      out += "\\\\";
    } else {
      out += c;
    }
  }
  return out;
}

bool ReadFile(const std::string& sPath, std::string& sOut) {
  FILE* pFile = fopen(sPath.c_str(), "rb");
  if (pFile == nullptr) return false;
  char acBuf[4096];
  size_t n;
  sOut.clear();
  while ((n = fread(acBuf, 1, sizeof(acBuf), pFile)) > 0) sOut.append(acBuf, n);
  fclose(pFile);
  return true;
}

void Command(dlogsim::peer& peer, const std::string& sDir, const std::string& sLine) {
  std::istringstream in(sLine);
  std::string sCmd, sArg1, sArg2;
  in >> sCmd >> sArg1 >> sArg2;
  auto Path = [&](const std::string& s) { return s.empty() || s[0] == '/' || sDir.empty() ? s : sDir + "/" + s; };
  std::string sText1, sText2;
  if (sCmd == "send" && ReadFile(Path(sArg1), sText1)) {
    peer.SendDocument(sText1);
  } else if (sCmd == "two" && ReadFile(Path(sArg1), sText1) && ReadFile(Path(sArg2), sText2)) {
    peer.SendRaw(sText1 + std::string(1, '\0') + sText2 + std::string(1, '\0'));
  } else if (sCmd == "lone") {
    peer.SendRaw(std::string(1, '\0'));
  } else if (sCmd == "split") {
    peer.uSplitBytes = strtoul(sArg1.c_str(), nullptr, 10);
  } else if (sCmd == "stopreading") {
    peer.bStopReading = sArg1 == "on";
  } else if (sCmd == "closeafter") {
    peer.uCloseAfterBytes = strtoul(sArg1.c_str(), nullptr, 10);
  } else if (sCmd == "close") {
    peer.Disconnect();
  } else if (!sCmd.empty()) {
    fprintf(stderr, "dlogpeer: bad command: %s\n", sLine.c_str());
    return;
  }
  printf("ok %s\n", sCmd.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  std::string sName = "Quorlo_DataLog", sDir;
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--name") == 0 && i + 1 < argc) {
      sName = argv[++i];
    } else if (strcmp(argv[i], "--fixtures") == 0 && i + 1 < argc) {
      sDir = argv[++i];
    } else {
      fprintf(stderr, "usage: dlogpeer [--name NAME] [--fixtures DIR]\n");
      return 2;
    }
  }
  setvbuf(stdout, nullptr, _IOLBF, 0);
  signal(SIGINT, OnSignal);
  signal(SIGTERM, OnSignal);
  signal(SIGPIPE, SIG_IGN);

  dlogsim::peer peer;
  if (!peer.Listen(sName)) {
    fprintf(stderr, "dlogpeer: cannot listen on %s: %s\n", sName.c_str(), strerror(errno));
    return 1;
  }
  printf("dlogpeer: %s\n", sName.c_str());

  bool bInput = true;
  std::string sInput;
  size_t uShown = 0;
  bool bWasConnected = false;
  while (!vbStop) {
    struct pollfd fd = {0, POLLIN, 0};
    if (bInput && poll(&fd, 1, 1) > 0) {
      char acBuf[512];
      ssize_t n = read(0, acBuf, sizeof(acBuf));
      if (n <= 0) {
        bInput = false;
      } else {
        sInput.append(acBuf, static_cast<size_t>(n));
      }
      size_t uEol;
      while ((uEol = sInput.find('\n')) != std::string::npos) {
        Command(peer, sDir, sInput.substr(0, uEol));
        sInput.erase(0, uEol + 1);
      }
    } else if (!bInput) {
      usleep(1000);
    }
    peer.Poll();
    if (peer.IsConnected() != bWasConnected) {
      bWasConnected = peer.IsConnected();
      printf("%s\n", bWasConnected ? "connected" : "disconnected");
    }
    const std::vector<std::string>& msgs = peer.Messages();
    for (; uShown < msgs.size(); ++uShown) printf("rx %s\n", Escape(msgs[uShown]).c_str());
  }
  return 0;
}
