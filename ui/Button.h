#pragma once

#include <SDL.h>

#include <string>

class Config;
struct MpdStatus;

// A skinned on-screen control: a rectangle from the skin, a back and a fore
// picture drawn over the part of the background they cover, and a dirty flag.
//
// The blits of the family pass the button's own rectangle as destination,
// and SDL writes the clipped rectangle actually drawn back into it: later
// placement and hit tests read the rectangle as the last draw left it.
//
// Pictures stay loaded for the life of the program and copies share them;
// a button's destruction releases only its texts. Owners delete a button
// through a pointer of its own class.
class Button {
public:
    Button(const std::string& name, const std::string& skinType);

    void setNames(const std::string& newName, const std::string& newSkinType);

    // Reads the rectangle "sk_" + name + "_x" ... and loads name + "_back.png"
    // and name + ".png" from the skin's (or the overlay's) directory.
    virtual void init(Config* config);
    // The polled pair and main's own pair of this frame; nothing here.
    virtual void updateStatus(
        int changed, const MpdStatus* status, int localChanged, const MpdStatus* localStatus);
    // Draws when dirty or forced: background, back picture, the srcRect part
    // of the fore picture.
    virtual void draw(SDL_Surface* screen, SDL_Surface* bg, bool force);

    // Strict: r.x < x < r.x + r.w and r.y < y < r.y + r.h.
    static bool inside(const SDL_Rect& r, int x, int y);

    SDL_Rect destRect; // where the pictures go
    SDL_Rect clipRect; // the skin's area: drawing is clipped to it
    SDL_Rect srcRect; // the part of the fore picture that is drawn
    bool hasBack;
    bool hasFore;
    std::string name; // forms the skin keys and picture names
    SDL_Surface* backImage;
    SDL_Surface* foreImage;
    bool dirty;
    std::string skinType; // "skin" or "overlay": the picture directory

protected:
    // Loads the back or fore picture from path (hasBack, hasFore), printing
    // why when it does not load; the fore picture gives destRect its size
    // when there is no back picture.
    void loadBack(const std::string& path);
    void loadFore(const std::string& path);
    // The on/off indicators: on = (the status's field = 1) when the chosen
    // pair's flags hold bit; marks the button.
    void followSetting(int changed, const MpdStatus* status, int localChanged, const MpdStatus* localStatus,
        int bit, int MpdStatus::*field, bool& on);
    // Clips the screen to clipRect and restores the background there.
    void restoreBackground(SDL_Surface* screen, SDL_Surface* bg);
    // Blits a whole picture at destRect, keeping SDL's write-back.
    void blitAtDest(SDL_Surface* picture, SDL_Surface* screen);
    // The on/off indicators: the fore picture when on, else the back one.
    void drawOnOff(SDL_Surface* screen, SDL_Surface* bg, bool force, bool on);
    // A tap strictly inside destRect becomes tapResult, any other tap
    // TOUCH_TAP; other commands pass unchanged.
    int tapCommand(int command, const int xy[2], int tapResult) const;
    // "skins/" + the skin's name + "/" + file.
    static std::string skinPicturePath(Config* config, const std::string& file);
};

// The key prefix for a button's name: "sk_" + name, with the big seek bar
// sharing the keys of the seek bar.
std::string buttonKeyPrefix(const std::string& name);
