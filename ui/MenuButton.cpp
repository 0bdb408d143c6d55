/*
 * Shows an icon with an optional highlight and caption, and answers a tap or a select press with
 * its stored command. One of the two init methods has to run first, as they set the rectangles,
 * pictures and command that processCommand() and draw() read. Touches are tested against hitRect,
 * a copy taken at init, because blits can change destRect.
 */
#include "ui/MenuButton.h"

#include "core/CommandCode.h"
#include "core/Config.h"
#include "ui/SurfaceDraw.h"
#include "ui/TextRender.h"

MenuButton::MenuButton(const std::string& label, const std::string& name, TTF_Font* font)
    : Button(name, "overlay")
    , selected(false)
    , label(label)
    , iconName(name)
    , command(NO_COMMAND)
    , font(font)
    , textColor {}
    , labelImage(nullptr)
    , hitRect {}
    , highlightRect {}
    , hasLabel(!label.empty())
{
}

void MenuButton::init(Config* config, int x, int y, int newCommand, int width, int height)
{
    config->getItemAsColor("sk_seek_textColor", textColor.r, textColor.g, textColor.b);
    clipRect = makeRect(x, y, width, height);
    destRect = clipRect;
    highlightRect = clipRect;

    // Loaded before the icon, since loadFore() sizes destRect only when there is no back picture.
    loadBack(skinPicturePath(config, "bg_menuItem.png"));
    if (hasBack) {
        // A 60-pixel picture in an 80-pixel cell at x = 100 moves to 110; a wider one, say 100,
        // moves left to 90.
        highlightRect.x = Sint16(highlightRect.x + (width - backImage->w) / 2);
        highlightRect.w = Uint16(backImage->w);
        highlightRect.h = Uint16(backImage->h);
    }
    loadFore("overlays/" + config->getItem("sk_overlay") + "/menu_" + iconName + ".png");
    if (hasFore)
        destRect.x = Sint16(destRect.x + (width - foreImage->w) / 2);

    srcRect = makeRect(0, 0, destRect.w, destRect.h);
    command = newCommand;

    // Copies share this surface, so a repeated init() has to come before the button is copied.
    SDL_FreeSurface(labelImage);
    labelImage = hasLabel ? renderUtf8(font, label, textColor).release() : nullptr;
    // The whole cell: the icon's placement moves destRect right, and the
    // touch area must not reach into the next cell.
    hitRect = clipRect;
}

void MenuButton::initFromSkin(Config* config, int newCommand)
{
    command = newCommand;
    Button::init(config);
    hitRect = destRect;
    // A selected transport button shows its back picture where it stands.
    highlightRect = destRect;
    config->getItemAsColor("sk_seek_textColor", textColor.r, textColor.g, textColor.b);
}

int MenuButton::processCommand(int input, int xy[2])
{
    if (input <= 0)
        return input;
    // Only the two seeking commands answer to a hold; other buttons pass it on unchanged.
    const bool held = input == TOUCH_HOLD && (command == PL_FF || command == PL_REW);
    if (input == TOUCH_TAP || held) {
        if (!inside(hitRect, xy[0], xy[1]))
            return input;
        selected = true;
        return command;
    }
    if (input == MENU_SELECT)
        return selected ? command : MENU_SELECT;
    return input;
}

void MenuButton::draw(SDL_Surface* screen, SDL_Surface* bg, bool force)
{
    if (!force && !dirty)
        return;
    // Restoring the whole cell first removes a highlight left from when the button was selected.
    restoreBackground(screen, bg);
    if (hasBack && selected)
        SDL_BlitSurface(backImage, nullptr, screen, &highlightRect);
    if (hasFore)
        blitAtDest(foreImage, screen);
    if (hasLabel && labelImage != nullptr) {
        // destRect's width is the one the icon blit left: centred under the icon.
        const int left = destRect.x + (destRect.w - labelImage->w) / 2;
        blitAt(labelImage, screen, left, destRect.y + kCaptionTop);
    }
    dirty = false;
}
