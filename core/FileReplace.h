#pragma once

// Whole-file reading and replacing for the files the program rewrites
// ("tarvu.conf", "mpd.conf"): a failed write never leaves a part-written file.

#include <string>

// Reads the whole file into text. False when it cannot be opened or read
// (errno tells why: ENOENT for a file that does not exist).
bool readWholeFile(const std::string& path, std::string& text);

// Writes text into `temporary`, flushes it to the storage and renames it over
// `target`. On any failure the temporary file is removed, `target` is left as
// it was and false is returned, with errno telling why.
bool replaceFile(const std::string& target, const std::string& temporary, const std::string& text);
