/*
 * Counts differing pixels by running ImageMagick through the shell; the area version crops both
 * pictures first and compares the parts. Paths stand between single quotes, so they must not
 * contain one.
 */
#include "support/PictureCompare.h"

#include <cstdio>
#include <cstdlib>

long differingPixels(const std::string& first, const std::string& second)
{
    // The count arrives on standard error, hence the redirection into the pipe; "null:" discards
    // the difference picture.
    std::string command = "compare -metric AE '" + first + "' '" + second + "' null: 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    char text[64] = {0};
    bool read = std::fgets(text, sizeof text, pipe) != nullptr;
    pclose(pipe);
    return read ? std::atol(text) : -1;
}

long differingPixelsIn(const std::string& first, const std::string& second, const std::string& area)
{
    auto cropped = [&area](const std::string& picture) {
        const std::string part = picture + "-" + area + ".png";
        const std::string command = "convert '" + picture + "' -crop " + area + " +repage '" + part + "'";
        // An empty name marks a failed crop.
        return std::system(command.c_str()) == 0 ? part : std::string();
    };
    const std::string firstPart = cropped(first);
    const std::string secondPart = cropped(second);
    return firstPart.empty() || secondPart.empty() ? -1 : differingPixels(firstPart, secondPart);
}
