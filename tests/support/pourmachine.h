// The small pour machine of the pour fixtures, loaded into a test root:
// water buttons soda and water, brands B1 to B4, two flavours. Loads the
// configuration model and settings, points the data-logger client at a
// socket of the test's own, and starts the sold-out and pour trackers.
#pragma once

#include <string>

class tmproot;

// Each step is checked as a test expectation.
void LoadPourMachine(tmproot& root, const std::string& sSocketName);
