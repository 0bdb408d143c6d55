#pragma once

// The current screen, saved as "mode" in the state file. Any value not listed
// here shows the playlist.
using UiMode = int;

enum UiModes : int {
    BrowserMode = 0,
    PlaylistMode = 1,
    FullPlayingMode = 2,
    PLBrowserMode = 3,
    BookmarksMode = 4,
    MenuMode = 5,
    PlayerSettingsMode = 10,
};
