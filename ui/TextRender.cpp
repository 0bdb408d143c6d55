#include "ui/TextRender.h"

#include "core/Print.h"

#include <utf8.h>

#include <algorithm>
#include <climits>
#include <vector>

namespace {

// U+FFFD, drawn in place of a byte that starts no whole character.
const char* const kReplacement = "\xEF\xBF\xBD";

}  // namespace

SurfacePtr renderUtf8(TTF_Font* font, const std::string& text, SDL_Color color)
{
    if (font == nullptr || text.empty())
        return nullptr;
    return SurfacePtr(TTF_RenderUTF8_Blended(font, drawableUtf8(text).c_str(), color));
}

SurfacePtr renderLatin1(TTF_Font* font, const std::string& text, SDL_Color color)
{
    if (font == nullptr || text.empty())
        return nullptr;
    return SurfacePtr(TTF_RenderText_Blended(font, text.c_str(), color));
}

TTF_Font* openFont(const std::string& path, int pointSize)
{
    TTF_Font* font = TTF_OpenFont(path.c_str(), pointSize);
    if (font == nullptr)
        printLine("Unable to open font " + path + ": " + TTF_GetError());
    return font;
}

namespace {

bool isContinuationByte(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Length of the sequence a lead byte starts, 0 for a byte that starts none.
size_t sequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 0;
}

// The number of bytes of the well-formed UTF-8 character that begins at
// `start`; 0 when none does (a Latin-1 byte, a cut or overlong sequence).
size_t wholeCharacterLength(const std::string& text, size_t start)
{
    if (start >= text.size())
        return 0;
    const size_t length = sequenceLength(static_cast<unsigned char>(text[start]));
    if (length == 0 || length > text.size() - start)
        return 0;
    const auto begin = text.begin() + static_cast<std::ptrdiff_t>(start);
    return utf8::is_valid(begin, begin + static_cast<std::ptrdiff_t>(length)) ? length : 0;
}

}  // namespace

size_t characterEnd(const std::string& text, size_t start)
{
    return start + std::max<size_t>(1, wholeCharacterLength(text, start));
}

std::string drawableUtf8(const std::string& text)
{
    std::string drawable;
    drawable.reserve(text.size());
    size_t at = 0;
    while (at < text.size()) {
        const size_t length = wholeCharacterLength(text, at);
        if (length == 0) {
            drawable += kReplacement;
            ++at;
        } else {
            drawable.append(text, at, length);
            at += length;
        }
    }
    return drawable;
}

void eraseLastCharacter(std::string& text)
{
    if (text.empty())
        return;
    size_t start = text.size() - 1;
    while (start > 0 && text.size() - start < 4 &&
           isContinuationByte(static_cast<unsigned char>(text[start])))
        --start;
    const size_t tailLength = text.size() - start;
    if (sequenceLength(static_cast<unsigned char>(text[start])) == tailLength)
        text.erase(start);
    else
        text.pop_back();
}

namespace {

// Texts up to this many bytes render whatever the font: no row of them
// comes near SDL's surface limit, and they are not measured.
constexpr size_t kShortText = 64;

// Width of text's first `bytes` bytes; a text that cannot be measured
// counts as too wide.
int widthOf(TTF_Font* font, const std::string& text, size_t bytes)
{
    int w = 0;
    int h = 0;
    if (TTF_SizeUTF8(font, drawableUtf8(text.substr(0, bytes)).c_str(), &w, &h) != 0)
        return INT_MAX;
    return w;
}

}  // namespace

std::string cutToWidth(TTF_Font* font, const std::string& text, int width)
{
    if (font == nullptr || text.size() <= kShortText || widthOf(font, text, text.size()) <= width)
        return text;
    // Where each character ends, and the first end past the width.
    std::vector<size_t> ends;
    for (size_t at = 0; at < text.size(); at = ends.back())
        ends.push_back(characterEnd(text, at));
    size_t low = 0;
    size_t high = ends.size() - 1;
    while (low < high) {
        const size_t middle = (low + high) / 2;
        if (widthOf(font, text, ends[middle]) > width)
            high = middle;
        else
            low = middle + 1;
    }
    return text.substr(0, ends[std::min(low + 1, ends.size() - 1)]);
}
