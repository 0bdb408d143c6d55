/*
 * Draws a button from up to two pictures and turns taps on it into commands. init reads the
 * position from the configuration and loads the pictures, so the names must be set before it runs.
 * Status changes set the dirty flag through followSetting, and draw and drawOnOff repaint only
 * when it is set or when forced, then clear it. clipRect keeps the configured area, which is what
 * gets erased, while destRect takes the size of the picture and is also the area that reacts to
 * taps.
 */
#include "ui/Button.h"

#include "core/CommandCode.h"
#include "core/Config.h"
#include "core/Print.h"
#include "core/StatusPair.h"
#include "mpdclient/MpdRecords.h"
#include "ui/SurfaceDraw.h"

Button::Button(const std::string& name, const std::string& skinType)
    : destRect {}
    , clipRect {}
    , srcRect {}
    , hasBack(false)
    , hasFore(false)
    , name(name)
    , backImage(nullptr)
    , foreImage(nullptr)
    , dirty(true)
    , skinType(skinType)
{
}

void Button::setNames(const std::string& newName, const std::string& newSkinType)
{
    name = newName;
    skinType = newSkinType;
}

// seek_big shares the position keys of the seek button. Its pictures are still loaded under its
// own name.
std::string buttonKeyPrefix(const std::string& name)
{
    return name == "seek_big" ? "sk_seek" : "sk_" + name;
}

void Button::init(Config* config)
{
    // A skin type "overlay" looks up "sk_overlay" and gives "overlays/<value>/"; any other type is
    // itself the key.
    const std::string directoryKey = skinType == "overlay" ? "sk_overlay" : skinType;
    const std::string prefix = buttonKeyPrefix(name);
    clipRect = makeRect(config->getItemAsNum(prefix + "_x"), config->getItemAsNum(prefix + "_y"),
        config->getItemAsNum(prefix + "_width"), config->getItemAsNum(prefix + "_height"));
    const std::string directory = skinType + "s/" + config->getItem(directoryKey) + "/";

    destRect = clipRect;
    loadBack(directory + name + "_back.png");
    if (hasBack) {
        destRect.w = Uint16(backImage->w);
        destRect.h = Uint16(backImage->h);
    }
    // Must follow loadBack, because loadFore sizes destRect only when there is no back picture.
    // srcRect is set last, from the final size.
    loadFore(directory + name + ".png");
    srcRect = makeRect(0, 0, destRect.w, destRect.h);
}

void Button::loadBack(const std::string& path)
{
    backImage = loadPicture(path);
    hasBack = backImage != nullptr;
    if (!hasBack)
        printLine(std::string("Unable to load button image: ") + SDL_GetError());
}

void Button::loadFore(const std::string& path)
{
    foreImage = loadPicture(path);
    hasFore = foreImage != nullptr;
    if (!hasFore) {
        printLine(std::string("Unable to load alt button image: ") + SDL_GetError());
    } else if (!hasBack) {
        destRect.w = Uint16(foreImage->w);
        destRect.h = Uint16(foreImage->h);
    }
}

// Without the wanted bit in the merged pair, neither the status nor the flag is touched. Only the
// value 1 counts as on.
void Button::followSetting(int changed, const MpdStatus* status, int localChanged,
    const MpdStatus* localStatus, int bit, int MpdStatus::*field, bool& on)
{
    const StatusPair pair = mergeStatusPair(changed, status, localChanged, localStatus);
    if (!(pair.changed & bit))
        return;
    on = pair.status->*field == 1;
    dirty = true;
}

void Button::updateStatus(int, const MpdStatus*, int, const MpdStatus*)
{
}

void Button::draw(SDL_Surface* screen, SDL_Surface* bg, bool force)
{
    if (!force && !dirty)
        return;
    restoreBackground(screen, bg);
    if (hasBack)
        blitAtDest(backImage, screen);
    if (hasFore)
        SDL_BlitSurface(foreImage, &srcRect, screen, &destRect);
    dirty = false;
}

bool Button::inside(const SDL_Rect& r, int x, int y)
{
    return r.x < x && x < r.x + r.w && r.y < y && y < r.y + r.h;
}

void Button::restoreBackground(SDL_Surface* screen, SDL_Surface* bg)
{
    clipTo(screen, clipRect);
    if (bg != nullptr) {
        // SDL writes the clipped rectangle back into the destination argument, so a copy protects
        // clipRect.
        SDL_Rect area = clipRect;
        SDL_BlitSurface(bg, &area, screen, &area);
    }
}

void Button::blitAtDest(SDL_Surface* picture, SDL_Surface* screen)
{
    if (picture != nullptr)
        SDL_BlitSurface(picture, nullptr, screen, &destRect);
}

// The two pictures are alternatives here, whereas draw stacks them. When on without a fore
// picture, only the background remains.
void Button::drawOnOff(SDL_Surface* screen, SDL_Surface* bg, bool force, bool on)
{
    if (!force && !dirty)
        return;
    restoreBackground(screen, bg);
    if (on)
        blitAtDest(hasFore ? foreImage : nullptr, screen);
    else if (hasBack)
        blitAtDest(backImage, screen);
    dirty = false;
}

// A tap outside comes back as TOUCH_TAP, so the caller can still offer it elsewhere. The edges
// count as outside: with x 10 and width 20, only 11 to 29 hit.
int Button::tapCommand(int command, const int xy[2], int tapResult) const
{
    if (command < 1 || command != TOUCH_TAP)
        return command;
    return inside(destRect, xy[0], xy[1]) ? tapResult : TOUCH_TAP;
}

std::string Button::skinPicturePath(Config* config, const std::string& file)
{
    return "skins/" + config->getItem("skin") + "/" + file;
}
