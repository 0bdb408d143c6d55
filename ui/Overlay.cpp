/*
 * Steers touches and paints pictures from one shared set of button rectangles. translateTouch
 * either passes a command on or swaps it for a button's, while draw paints the whole set and
 * drawWithin repairs one area. Both drawing calls load the pictures on first use and take them
 * from buttonPictures, which pairs each with its rectangle. drawWithin also keeps the pixels of
 * its last pass in lastParts, where drawPart looks for a piece it can put back.
 */
#include "ui/Overlay.h"

#include <string>
#include <utility>
#include <vector>

#include "core/CommandCode.h"
#include "core/Config.h"
#include "core/Print.h"
#include "core/UiMode.h"
#include "mpdclient/MpdRecords.h"
#include "ui/Scroller.h"

namespace {

constexpr int kButtonSize = 48;
constexpr int kLeftColumn = 8;
constexpr int kRightColumn = 264;

// The constructor's rows at y 8, 60 and 112 leave 4 pixels between neighbours (8 + 48 = 56), so no
// two touch areas overlap.
SDL_Rect button(int x, int y)
{
    return makeRect(x, y, kButtonSize, kButtonSize);
}

}  // namespace

// The buttons sit at fixed screen places, whatever the skin's screen size.
Overlay::Overlay(MpdConnection* /*conn*/, SDL_Surface* screen, Config* config, SDL_Rect* /*screenRect*/,
                 const Scroller* playlist)
    : imagesLoaded(false),
      screen(screen),
      playRect(button(kLeftColumn, 112)),
      ffRect(button(kRightColumn, 60)),
      rwRect(button(kLeftColumn, 60)),
      nextRect(button(kRightColumn, 8)),
      prevRect(button(kLeftColumn, 8)),
      menuRect(button(kLeftColumn, 184)),
      exitRect(button(kRightColumn, 184)),
      stopRect(button(kRightColumn, 112)),
      playlist(playlist),
      config(config)
{
    // Set in the body because clickArea reads the member config, which is declared after both
    // areas and so would not be set yet in the initializer list.
    clickArea1 = clickArea(1);
    clickArea2 = clickArea(2);
}

// A missing key reads as 0, which leaves the area empty.
SDL_Rect Overlay::clickArea(int number) const
{
    // Number 1 gives the keys "sk_overlay_click_1_x", "_y", "_w" and "_h".
    const std::string key = "sk_overlay_click_" + std::to_string(number) + "_";
    if (config == nullptr)
        return makeRect(0, 0, 0, 0);
    return makeRect(config->getItemAsNum(key + "x"), config->getItemAsNum(key + "y"),
                    config->getItemAsNum(key + "w"), config->getItemAsNum(key + "h"));
}

// For a button at x = 8 the columns 9 to 55 count as inside. An area of width or height 0 contains
// no point, so an unset click area never matches.
bool Overlay::inRect(int x, int y, const SDL_Rect& r)
{
    return r.x < x && x < r.x + r.w && r.y < y && y < r.y + r.h;
}

int Overlay::translateTouch(int command, const int xy[2], bool shown, int mode) const
{
    // The full-screen player and the menu have buttons of their own.
    if (mode == MenuMode || mode == FullPlayingMode || command <= 0 || xy == nullptr)
        return command;
    const int x = xy[0];
    const int y = xy[1];
    if (shown && command == TOUCH_TAP)
        return translateShownTap(x, y);
    if (shown && command == TOUCH_HOLD)
        return translateShownHold(x, y);
    // The same SHOW_CONTROLS comes back from a shown tap off the buttons, so the receiver must
    // know the current state to tell showing from hiding.
    if (!shown && command == TOUCH_TAP && (inRect(x, y, clickArea1) || inRect(x, y, clickArea2)))
        return SHOW_CONTROLS;
    return command;
}

// Rewind and fast forward answer only to a hold; a tap on them, as anywhere
// off the buttons, hides the overlay.
int Overlay::translateShownTap(int x, int y) const
{
    // The entries refer to the member rectangles, so a changed rectangle takes effect at the next
    // tap.
    const struct {
        const SDL_Rect& area;
        int command;
    } taps[] = {
        {prevRect, PL_PREV},        {playRect, LIB_PLAY_PAUSE}, {stopRect, LIB_STOP},
        {nextRect, PL_NEXT},        {menuRect, SHOW_MENU},      {exitRect, EXIT_AND_KILL},
    };
    for (const auto& tap : taps) {
        if (inRect(x, y, tap.area))
            return tap.command;
    }
    return SHOW_CONTROLS;
}

int Overlay::translateShownHold(int x, int y) const
{
    if (inRect(x, y, rwRect))
        return PL_REW;
    if (inRect(x, y, ffRect))
        return PL_FF;
    // Unlike a tap, a hold elsewhere stays a hold and leaves the overlay shown.
    return TOUCH_HOLD;
}

void Overlay::loadImages()
{
    const std::string skinDir = "overlays/" + (config != nullptr ? config->getItem("sk_overlay") : std::string()) + "/";
    const struct {
        SurfacePtr& image;
        const char* name;
    } pictures[] = {
        {playImage, "play"}, {pauseImage, "pause"}, {ffImage, "ff"},     {rwImage, "rw"},     {prevImage, "prev"},
        {nextImage, "next"}, {menuImage, "menu"},   {exitImage, "exit"}, {stopImage, "stop"},
    };
    for (const auto& picture : pictures) {
        const std::string file = std::string(picture.name) + ".png";
        picture.image.reset(loadPicture(skinDir + file));
        // The fallback works per picture, so a skin may bring only some of the files.
        if (!picture.image)
            picture.image.reset(loadPicture("overlays/default/" + file));
    }
    // The entries compare raw image pointers, and a new surface may reuse a freed one's address.
    // Left in place, they could bring back the old skin's pixels.
    lastParts.clear();
    imagesLoaded = true;
}

int Overlay::playState() const
{
    return playlist != nullptr ? playlist->playerState : 0;
}

std::array<Overlay::ButtonPicture, Overlay::kButtonCount> Overlay::buttonPictures() const
{
    // Only the playing state shows the pause picture; paused, stopped and a missing playlist all
    // show play.
    SDL_Surface* play = playState() == PlayStatePlay ? pauseImage.get() : playImage.get();
    return {{
        {prevImage.get(), &prevRect}, {nextImage.get(), &nextRect}, {rwImage.get(), &rwRect},
        {ffImage.get(), &ffRect},     {play, &playRect},             {stopImage.get(), &stopRect},
        {menuImage.get(), &menuRect}, {exitImage.get(), &exitRect},
    }};
}

// Each picture is clipped to its own button within the area and blitted
// through a copy of the rectangle, so the touch areas never shrink.
void Overlay::drawButtons(const ButtonPicture* first, const ButtonPicture* end, SDL_Rect within)
{
    for (const ButtonPicture* picture = first; picture != end; ++picture) {
        const SDL_Rect part = overlapOf(*picture->button, within);
        if (part.w == 0 || part.h == 0)
            continue;
        clipTo(screen, part);
        blitAt(picture->image, screen, *picture->button);
    }
}

void Overlay::draw(bool force)
{
    // Loading comes before the test of force, so even an unforced first call reads the files.
    if (!imagesLoaded)
        loadImages();
    if (!force || screen == nullptr)
        return;
    const auto pictures = buttonPictures();
    const SDL_Rect wholeScreen = makeRect(0, 0, screen->w, screen->h);
    printLine("should be after ");
    drawButtons(pictures.data(), pictures.data() + 4, wholeScreen);  // previous, next, rewind, fast forward
    printLine("ps " + std::to_string(playState()));
    drawButtons(pictures.data() + 4, pictures.data() + pictures.size(), wholeScreen);
}

void Overlay::drawWithin(SDL_Rect area)
{
    if (!imagesLoaded)
        loadImages();
    if (screen == nullptr)
        return;
    std::vector<DrawnPart> parts;
    // Area {0, 100, 60, 40} cuts the play button {8, 112, 48, 48} down to the part {8, 112, 48,
    // 28}. Buttons outside the area give an empty part and are left out.
    for (const ButtonPicture& picture : buttonPictures()) {
        const SDL_Rect part = overlapOf(*picture.button, area);
        if (part.w != 0 && part.h != 0)
            parts.push_back(drawPart(picture, part));
    }
    // Replaced only after the loop, since drawPart searches the previous pass's entries while the
    // new ones are collected.
    lastParts = std::move(parts);
}

Overlay::DrawnPart Overlay::drawPart(const ButtonPicture& picture, SDL_Rect part)
{
    clipTo(screen, part);
    for (DrawnPart& last : lastParts) {
        const bool samePlace = last.part.x == part.x && last.part.y == part.y && last.part.w == part.w
            && last.part.h == part.h;
        if (last.image == picture.image && samePlace && areaEquals(screen, part, last.beneath.get())) {
            blitAt(last.drawn.get(), screen, part);
            // Moving the entry out empties its surfaces in lastParts. That works because the
            // buttons do not overlap, so no later button of this pass looks for the same part.
            return std::move(last);
        }
    }
    // The copy beneath must be taken before the blit and the copy of the result after it; together
    // they form the entry the next pass compares with.
    DrawnPart drawn{picture.image, part, copyOfArea(screen, part), nullptr};
    blitAt(picture.image, screen, *picture.button);
    drawn.drawn = copyOfArea(screen, part);
    return drawn;
}

void Overlay::erase(SDL_Surface* bg)
{
    // lastParts can stay as it is, because drawPart checks the pixels on the screen before it
    // reuses an entry.
    for (const SDL_Rect& area : {prevRect, nextRect, rwRect, ffRect, playRect, stopRect, menuRect, exitRect})
        restoreArea(bg, screen, area);
}
