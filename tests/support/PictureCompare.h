// Screenshots of the built program compared with ImageMagick.
#pragma once

#include <string>

// The number of pixels in which two pictures differ; -1 when they cannot be compared.
long differingPixels(const std::string& first, const std::string& second);

// The same inside one area of both, given as ImageMagick's WxH+X+Y; the
// cropped parts are written beside the pictures.
long differingPixelsIn(const std::string& first, const std::string& second, const std::string& area);
