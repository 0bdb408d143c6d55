/*
 * Feeds a square picture to libjpeg one scanline at a time: the caller's fillRow fills one buffer
 * that is reused for each row, top to bottom, and the encoder writes to a stdio file.
 */
#include "support/JpegWriter.h"

#include <cstdio>
#include <vector>

#include <jpeglib.h>

bool writeJpegByRows(const std::string& path, int side, JpegColours colours, bool progressive,
                     const std::function<void(int row, unsigned char* samples)>& fillRow)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || side <= 0) {
        if (file != nullptr)
            std::fclose(file);
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    const bool cmyk = colours == JpegColours::PlainCmyk;
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    // The standard handler ends the whole process on a fatal libjpeg error, so false comes only
    // from opening the file, a side below 1 or closing it.
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = side;
    info.image_height = side;
    info.input_components = cmyk ? 4 : 3;
    info.in_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&info);
    info.write_Adobe_marker = FALSE;  // libjpeg would write one for CMYK and then expect the values inverted
    jpeg_set_quality(&info, 90, TRUE);
    if (progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    // A side of 100 takes 400 samples as CMYK and 300 as RGB.
    std::vector<JSAMPLE> row(std::size_t(info.input_components) * side);
    while (info.next_scanline < info.image_height) {
        fillRow(int(info.next_scanline), row.data());
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return std::fclose(file) == 0;
}
