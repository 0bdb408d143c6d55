#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <string>

#include "ui/Button.h"

// An icon with an optional caption under it, a selected state and the
// command it yields when chosen: the menu's grid cells and the full-screen
// player's transport buttons.
//
// Copies (the menu keeps its pages by value) share the pictures, the caption
// and the font; destroying a copy frees only its own texts, so the others
// stay intact.
class MenuButton final : public Button {
public:
    // Pixels from the top of the icon to the top of its caption.
    static constexpr int kCaptionTop = 48;

    MenuButton(const std::string& label, const std::string& name, TTF_Font* font);

    // The menu's way: the cell {x, y, width, height}, the highlight picture
    // "bg_menuItem.png" of the skin centred in it, the icon
    // "menu_" + name + ".png" of the overlay centred in it, the caption.
    void init(Config* config, int x, int y, int command, int width, int height);
    // The full-screen player's way: rectangle and pictures from the skin keys
    // of the name, as Button::init.
    void initFromSkin(Config* config, int command);
    // A tap inside the cell (a hold too for PL_FF and PL_REW) selects the
    // button and yields its command; MENU_SELECT yields it while selected.
    int processCommand(int command, int xy[2]);
    void draw(SDL_Surface* screen, SDL_Surface* bg, bool force) override;

    bool selected; // set by a tap; the owner moves it
    std::string label; // caption; may be empty
    std::string iconName; // forms the icon's file name
    int command; // what the button yields
    TTF_Font* font; // the caption font, the owner's
    SDL_Color textColor;
    SDL_Surface* labelImage; // the rendered caption, shared by copies
    SDL_Rect hitRect; // the touch area
    SDL_Rect highlightRect; // where the highlight goes while selected
    bool hasLabel;

private:
    using Button::init;
};
