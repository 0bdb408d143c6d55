#pragma once

#include <string>

// The text after a file path's last "." (the whole path when it has none).
std::string extensionOf(const std::string& file);
// " MP3", " OGG", " AAC" or "FLAC" for the extensions the player names,
// compared case-sensitively; "" for any other.
std::string knownFileTypeLabel(const std::string& extension);
