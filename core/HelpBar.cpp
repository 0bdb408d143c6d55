/*
 * Paints the key hints of the current mode into one rectangle of the screen. The font and colour
 * are read once, at construction; each draw clips to the rectangle, restores the background under
 * it and renders the texts afresh. The surfaces are borrowed and must outlive the object, while
 * the font is owned and closed with it.
 */
#include "core/HelpBar.h"

#include "core/Print.h"

#include "core/Config.h"

#include <string>

namespace {

// The skin names the help font but no size for it.
const int kHelpFontSize = 10;
const int kRowHeightLimit = 20;  // below this the texts stand in one row
const int kGap = 8;              // pixels between texts in a row

} // namespace

HelpBar::HelpBar(SDL_Surface* screen, SDL_Surface* background, Config* config, const SDL_Rect& rect)
    : screen(screen), background(background), rect(rect), font(nullptr), color{200, 200, 200, 0}
{
    std::string fontFile = config->getItem("sk_font_help");
    font = TTF_OpenFont(fontFile.c_str(), kHelpFontSize);
    if (!font)
        printLine("Unable to open help font " + fontFile);
    // Without the key the light grey from the initialiser list stays.
    config->getItemAsColor("sk_help_itemColor", color.r, color.g, color.b);
}

HelpBar::~HelpBar()
{
    if (font)
        TTF_CloseFont(font);
}

const std::vector<std::string>& HelpBar::textsFor(UiMode mode)
{
    // Static, because the caller gets a reference that must stay valid after the return.
    static const std::vector<std::string> library = {"B: open", "A: play", "X: back", "R: add", "L: replace"};
    static const std::vector<std::string> playlist = {"B: play", "R: next", "L: previous", "Y: view"};
    static const std::vector<std::string> storedPlaylists = {"B: load", "A: play", "R: append", "Y: view"};
    static const std::vector<std::string> bookmarks = {"B: resume", "A: play", "Y: view"};
    static const std::vector<std::string> none;
    switch (mode) {
    case BrowserMode:
        return library;
    case PlaylistMode:
        return playlist;
    case PLBrowserMode:
        return storedPlaylists;
    case BookmarksMode:
        return bookmarks;
    default:
        return none;
    }
}

void HelpBar::draw(UiMode mode)
{
    SDL_Rect area = rect;
    SDL_SetClipRect(screen, &area);
    if (background) {
        SDL_Rect source = rect;
        // SDL writes the clipped area back into the target rectangle, so a copy is passed and rect
        // stays intact.
        SDL_Rect target = rect;
        SDL_BlitSurface(background, &source, screen, &target);
    }
    if (font) {
        const bool inRow = rect.h < kRowHeightLimit;
        int x = rect.x;
        int y = rect.y;
        for (const std::string& text : textsFor(mode)) {
            SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, text.c_str(), color);
            // A text that cannot be rendered is passed over and takes up no space.
            if (!rendered)
                continue;
            SDL_Rect at = {static_cast<Sint16>(x), static_cast<Sint16>(y), 0, 0};
            SDL_BlitSurface(rendered, nullptr, screen, &at);
            // In a row, a text 40 pixels wide moves the next one 48 to the right.
            if (inRow)
                x += rendered->w + kGap;
            else
                y += TTF_FontLineSkip(font);
            SDL_FreeSurface(rendered);
        }
    }
    // Lifts the clipping, which would otherwise confine later drawing to this pane.
    SDL_SetClipRect(screen, nullptr);
}
