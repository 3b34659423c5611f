#include "ssman.h"

namespace ssman {

namespace {
unsigned vMergeCalls = 0;
}

void MergePlaylistSettings() { ++vMergeCalls; }

namespace seam {
unsigned& MergeCalls() { return vMergeCalls; }
}

}  // namespace ssman
