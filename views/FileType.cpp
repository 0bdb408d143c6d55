/*
 * extensionOf cuts a path after its last dot and knownFileTypeLabel maps the result to a
 * four-character label, three-letter names being padded in front.
 */
#include "views/FileType.h"

std::string extensionOf(const std::string& file)
{
    const std::string::size_type dot = file.rfind('.');
    return dot == std::string::npos ? file : file.substr(dot + 1);
}

std::string knownFileTypeLabel(const std::string& extension)
{
    if (extension == "mp3")
        return " MP3";
    if (extension == "ogg")
        return " OGG";
    if (extension == "mp4" || extension == "m4p" || extension == "m4a")
        return " AAC";
    if (extension == "flac")
        return "FLAC";
    return "";
}
