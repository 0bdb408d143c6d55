#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <vector>

#include "ui/MenuButton.h"

class Config;
class Keyboard;
class Playlist;
class SongDb;
struct MpdConnection;
struct MpdStatus;

// The full-screen menu of the menu mode: three pages of icon buttons on a
// grid inside the view rectangle. The main page leads to the five views and
// to the other two pages; the settings page to the song database's rebuild
// and the settings view; the exit page to detaching and to leaving with the
// daemon stopped. The highlight moves with the direction commands; a chosen
// button's command goes back to main, and the menu switches its own pages.
//
// The pages are built on the first draw, once: a skin or language chosen
// later shows at the next start. Its state is open to its tests.
class Menu {
public:
    // The argument list every view receives; the menu uses the screen, the
    // background, the rectangle and the settings. Loads nothing.
    Menu(MpdConnection* conn, SDL_Surface* screen, SDL_Surface* bg, TTF_Font* font, SDL_Rect* rect,
         Config* config, int rowHeight, int numRows, SongDb* songDb, Keyboard* keyboard, Playlist* playlist);
    ~Menu();
    Menu(const Menu&) = delete;
    Menu& operator=(const Menu&) = delete;

    // xy is the touch point of TOUCH_TAP. Gives a chosen button's command,
    // or the command unchanged.
    int processCommand(int command, int xy[2]);
    // Builds the pages on the first call; then draws when forced, or when
    // not covered and something changed. True when it drew.
    bool draw(bool force, int frameTime, bool covered);
    // Follows the view convention; main gives the menu no status.
    void updateStatus(int changed, MpdStatus* status);

    std::vector<MenuButton> mainPage;
    std::vector<MenuButton> settingsPage;
    std::vector<MenuButton> exitPage;
    std::vector<MenuButton> currentPage;  // a copy of the page on show
    int onSubPage;         // 0: the main page; 1: the settings or the exit page
    int mainSelection;     // the main page's highlighted button, kept while a sub page shows
    int subPageSelection;  // one index for the settings and the exit page
    int numPerRow;         // where the main page's second row begins, for UP and DOWN
    int rowHeight;         // of a grid cell
    int colWidth;          // of a grid cell
    int leftMargin;        // x offset of the main page's second row
    int settingsLeftMargin;
    int exitLeftMargin;
    int twoRowTop;         // y offset of the main page's first row
    int settingsTop;
    int exitTop;
    TTF_Font* font;        // the menu font, shared by every button; owned
    SDL_Surface* screen;
    SDL_Rect rectCopy;     // its x and y are the grid's origin
    SDL_Rect* rect;        // clip and background area of every draw; main's
    Config* config;
    bool dirty;
    int playerState;       // the daemon's play state as updateStatus saw it
    SDL_Surface* bg;
    bool initialised;      // the pages are built

private:
    void init();
    void buildItems(int firstPage);
    void showPage(int page);
    // The highlighted index of the page on show.
    int& selection();
    void moveSelection(int to);
};
