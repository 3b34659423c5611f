// The screen-saver manager. Until it exists this unit only counts the merges
// of the daypart schedule that the settings ask for after each load.
#pragma once

namespace ssman {

// Merges the stored daypart entries with the playlists found on disk.
void MergePlaylistSettings();

namespace seam {
unsigned& MergeCalls();
}

}  // namespace ssman
