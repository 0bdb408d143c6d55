#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <array>
#include <string>
#include <vector>

class Config;

// The on-screen keyboard for typing a name, a filter or a path with the game
// buttons or the touch screen. A view primes it with setup() and asks main to
// show it; while shown, main hands it each frame's command first. It returns
// 0 (consumed), the primed command (confirmed), KEYBOARD_HIDDEN (cancelled)
// or the command unchanged. It draws over whatever is on the screen.
class Keyboard {
public:
    static constexpr int kRowCount = 6;
    static constexpr int kKeyCount = 47;

    Keyboard(SDL_Surface* screen, Config* config);
    ~Keyboard();
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;

    // The command that confirming returns, and the text to start from; the
    // cursor, the layout and the echoed key stay as they were.
    void setup(int returnCommand, const std::string& text);
    std::string getText() const { return text; }

    // xy is the touch point, read for TOUCH_TAP only (may be null otherwise).
    int processCommand(int command, int xy[2]);
    // Draws when forced or not yet drawn; true when it drew the key echo, so
    // that main forces the next frame's draw too.
    bool draw(bool force);
    void loadImages();
    // labels, keyRects and the label surfaces for the current shiftState.
    void buildLayout();
    // Strict: r.x < x < r.x + r.w and r.y < y < r.y + r.h.
    static bool inRect(int x, int y, const SDL_Rect& r);

    // Index into keyRects and labels of the key at (row, column).
    static int keyIndex(int row, int column);
    static int lastColumn(int row);

    bool initialised;      // pictures loaded and layout built
    int returnCommand;     // what confirming returns
    Config* config;
    SDL_Surface* screen;
    std::string text;      // the text being edited
    bool dirty;            // not drawn yet
    int shiftState;        // 0 normal, 1 Shift (for one key), 2 CAPS
    SDL_Surface* keyImage;
    SDL_Surface* entryImage;
    SDL_Surface* mediumKeyImage;
    SDL_Surface* largeKeyImage;
    SDL_Surface* curKeyImage;
    SDL_Surface* curMediumKeyImage;
    SDL_Surface* curLargeKeyImage;
    TTF_Font* smallFont;   // labels and the entry text
    TTF_Font* largeFont;   // the key echo
    std::string lastKey;   // label of the last key typed into the text
    SDL_Color keyColor;
    std::vector<SDL_Rect> keyRects;     // in key order
    std::vector<std::string> labels;    // of the current layout, in key order
    int echoCounter;       // draws of the echo since it was last cleared
    std::array<std::vector<SDL_Surface*>, kRowCount> rowSurfaces;  // rendered labels per row
    int cursorRow;
    int cursorColumn;

private:
    void layoutKeys();
    void renderLabels();
    void freeLabelSurfaces();
    int pressKey(int index);
    void moveUp();
    void moveDown();
    SDL_Surface* pictureOf(int row, int column, bool underCursor) const;
    bool fontsOpened;      // opening the two fonts was tried
};
