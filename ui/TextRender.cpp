#include "ui/TextRender.h"

#include "core/Print.h"

SurfacePtr renderUtf8(TTF_Font* font, const std::string& text, SDL_Color color)
{
    if (font == nullptr || text.empty())
        return nullptr;
    return SurfacePtr(TTF_RenderUTF8_Blended(font, text.c_str(), color));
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

}  // namespace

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
