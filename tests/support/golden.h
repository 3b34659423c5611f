// Golden pictures for tests that draw. A picture is compared pixel for
// pixel with tests/fixtures/<name>.png (stored premultiplied RGBA, so it is
// exact); on a mismatch the actual picture is written to
// $TMPDIR/quorlo-golden/<name>.png and its path given in the failure, for a
// person to look at. QUORLO_UPDATE_GOLDEN=1 rewrites the fixture instead.
#pragma once

#include <gtest/gtest.h>
#include <stdint.h>

#include <string>
#include <vector>

class control;
class memscreen;

// Renders the tree of root (not bound to a screen) into a fresh w x h
// transparent canvas with a renderer of its own: one full pass.
std::vector<uint32_t> RenderTree(control* pRoot, uint32_t uWidth, uint32_t uHeight);

::testing::AssertionResult MatchesGolden(const std::string& sName, const std::vector<uint32_t>& vPixels,
                                         uint32_t uWidth, uint32_t uHeight);
// The tree rendered as by RenderTree.
::testing::AssertionResult TreeMatchesGolden(const std::string& sName, control* pRoot, uint32_t uWidth,
                                             uint32_t uHeight);
// The buffer last put on show.
::testing::AssertionResult ScreenMatchesGolden(const std::string& sName, const memscreen& screen);
