// Package archives laid out by hand for tests and benchmarks.
#pragma once

#include <string>
#include <vector>

// A version-1 archive: header, directory, item bytes; padded to the 16
// bytes the reader needs at least.
std::string MakeArchiveV1(const std::vector<std::string>& vItems);
