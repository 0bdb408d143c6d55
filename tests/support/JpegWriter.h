// JPEG pictures written with libjpeg, for covers that ImageMagick cannot make.
#pragma once

#include <functional>
#include <string>

enum class JpegColours {
    Rgb,        // 3 samples a pixel
    PlainCmyk,  // 4 samples a pixel, as given: no Adobe marker, not inverted
};

// Writes a side x side JPEG at quality 90 a row at a time, so that even a
// huge picture costs only one row: fillRow gets each row's number and its
// samples to fill. False when the file cannot be written.
bool writeJpegByRows(const std::string& path, int side, JpegColours colours, bool progressive,
                     const std::function<void(int row, unsigned char* samples)>& fillRow);
