#pragma once

#include <string>

// Replaces a file's whole content safely: the text goes to a temporary file
// beside it (the name and ".tmp"), every write checked, flushed to the
// storage, then renamed over the file. On any failure the old file stays as
// it was, the temporary file is removed, and `why` (when given) holds the
// system's reason.
bool replaceFile(const std::string& path, const std::string& text, std::string* why = nullptr);
