#pragma once

#include <SDL.h>

#include <string>

// The most that decoding one cover may cost, in bytes, as estimated from the
// file's header before any pixel is decoded; a larger cover is not decoded.
constexpr double kCoverDecodeCap = 16.0 * 1024 * 1024;

// A cover file decoded for a panel of width x height, before scaling: a JPEG
// at the smallest libjpeg scale (1/1, 1/2, 1/4 or 1/8) whose picture is still
// at least the panel's size, in RGB also when the file is CMYK; a PNG, GIF or
// BMP whole through IMG_Load, a grey PNG with a transparent grey widened by
// widenGreyAlpha. Null when the file does not decode, when its header does
// not tell its size, or when decoding it would cost more than
// kCoverDecodeCap; the last two print why. A JPEG's cost is its decoded
// pixels, 32 bits each, plus the whole picture's coefficient buffers when it
// has more than one scan (progressive files). Any other format's is its peak
// while decoded and zoomed: the whole picture at the depth IMG_Load gives it,
// as its header tells (8 bits for a GIF, a BMP of up to 8 bits a pixel and a
// grey or palette PNG without transparency; otherwise the BMP's own depth, or
// 16, 24 or 32 bits by the PNG's colour type), plus the 32-bit copy of a
// picture neither 8 nor 32 bits deep: the widened one of a grey PNG with a
// transparent grey, the one zoomSurface makes of any other.
SDL_Surface* decodeCover(const std::string& file, int width, int height);
