#pragma once

#include <SDL.h>

#include <array>
#include <vector>

#include "ui/SurfaceDraw.h"

class Config;
class Scroller;
struct MpdConnection;

// The touch screen's transport panel: eight 48 by 48 buttons along the left
// and right edges (previous, rewind, play or pause, menu; next, fast
// forward, stop, exit) shown over the current view on request. It turns taps
// and holds on them into the commands the game buttons give and, while
// hidden, a tap on one of two skin areas into the command that shows it.
// main keeps the shown flag and draws the panel over the view.
class Overlay {
public:
    // conn and screenRect, which main passes, are not needed. playlist is
    // the playlist view, whose play state picks the play or pause picture.
    // Loads nothing: the first draw loads the pictures.
    Overlay(MpdConnection* conn, SDL_Surface* screen, Config* config, SDL_Rect* screenRect,
            const Scroller* playlist);
    Overlay(const Overlay&) = delete;
    Overlay& operator=(const Overlay&) = delete;

    // The frame's command after the overlay; xy is the touch point and mode
    // the current UiMode.
    int translateTouch(int command, const int xy[2], bool shown, int mode) const;
    // Draws the eight buttons when forced; nothing else.
    void draw(bool force);
    // Draws the pictures again over the area alone, each clipped to its
    // button's part of it, for an area that was just drawn beneath them
    // (the pictures are see-through); prints nothing.
    void drawWithin(SDL_Rect area);
    void loadImages();
    // Puts bg back under the eight buttons, for main to call as it hides the
    // overlay: the views and panes redraw only their own areas, and the skin
    // may leave gaps between them.
    void erase(SDL_Surface* bg);
    // Strict: a point on the rectangle's edge is outside it.
    static bool inRect(int x, int y, const SDL_Rect& r);

    bool imagesLoaded;  // loading was tried, whether or not each picture exists
    SDL_Surface* screen;
    SDL_Rect playRect;
    SDL_Rect ffRect;
    SDL_Rect rwRect;
    SDL_Rect nextRect;
    SDL_Rect prevRect;
    SDL_Rect menuRect;
    SDL_Rect exitRect;
    SDL_Rect stopRect;
    SDL_Rect clickArea1;  // a tap here shows the hidden overlay
    SDL_Rect clickArea2;
    const Scroller* playlist;
    Config* config;
    SurfacePtr ffImage;
    SurfacePtr rwImage;
    SurfacePtr playImage;
    SurfacePtr pauseImage;
    SurfacePtr nextImage;
    SurfacePtr prevImage;
    SurfacePtr exitImage;
    SurfacePtr menuImage;
    SurfacePtr stopImage;

private:
    int translateShownTap(int x, int y) const;
    int translateShownHold(int x, int y) const;
    SDL_Rect clickArea(int number) const;
    struct ButtonPicture {
        SDL_Surface* image;
        const SDL_Rect* button;
    };
    static constexpr int kButtonCount = 8;
    // In the order they are drawn; the play button's picture follows the play state.
    std::array<ButtonPicture, kButtonCount> buttonPictures() const;
    int playState() const;
    void drawButtons(const ButtonPicture* first, const ButtonPicture* end, SDL_Rect within);
    // A button's part of the last draw within an area: the pixels its picture
    // was drawn over and what it made of them. The same pixels beneath give
    // the same draw, which is put back without blending again.
    struct DrawnPart {
        SDL_Surface* image;
        SDL_Rect part;
        SurfacePtr beneath;
        SurfacePtr drawn;
    };
    DrawnPart drawPart(const ButtonPicture& picture, SDL_Rect part);
    std::vector<DrawnPart> lastParts;
};
