#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <string>
#include <utility>
#include <vector>

class Config;
struct MpdConnection;

// The base of every scrolling list on the screen: a list of (text, row type)
// items, a cursor with wrap-around and paging, the drawing of the visible
// rows and a table that turns a touch's screen y into a row. The cursor and
// paging arithmetic never touches a surface, so it runs without a screen.
//
// The list state is open to the views built on it (and to their tests): they
// fill the items, shift the drawing positions for their titles and read the
// cursor.
class Scroller {
public:
    // The touch strip at a list's right edge: its width, and the height of
    // its top and bottom parts that page.
    static constexpr int kTouchStrip = 40;

    Scroller(MpdConnection* conn, SDL_Surface* screen, SDL_Surface* bg, TTF_Font* font,
             SDL_Rect* rect, Config* config, int skip, int numRows);
    // Not virtual: main owns each list as the view it is and deletes it so
    // (the views are final).
    ~Scroller();
    Scroller(const Scroller&) = delete;
    Scroller& operator=(const Scroller&) = delete;

    // Builds rowLookup for the current rect and skip (appends; see the .cpp).
    virtual void makeRowLookup();
    // Moves top so that the cursor lies on the page.
    virtual void keepSelectionVisible();
    // Shortens the page to what the list area holds when the rows start
    // firstRowOffset pixels below its top: all numRows + 1 rows of a draw
    // then lie inside it (numRows not below 1).
    void fitPage(int firstRowOffset);

    // UP, DOWN, LEFT, RIGHT and the two vertical drags move the cursor and
    // give 1; every other command gives 0 and changes nothing.
    int processCommand(const int& command);
    int rowHeight() const { return skip; }

    // Where a touch at (x, y) lands, for the list views: only strictly
    // inside the rectangle's height; left of x = rect->w - 40 (rect->x not
    // added) on the row top + rowLookup[y] (which may lie past the last
    // item), right of it on the paging zones of the top and bottom 40 pixels.
    enum TouchTarget : int { TouchNothing, TouchRow, TouchPageUp, TouchPageDown };
    TouchTarget touchTarget(int x, int y, int& row) const;
    // The list views' touch rule over touchTarget, for TOUCH_TAP and
    // TOUCH_HOLD (touchPoint may be null for other commands): a tap on a row
    // puts the cursor there and gives tapCommand, a hold on a row sets
    // result to SHOW_CONTEXT_POPUP and gives NO_COMMAND, the paging zones
    // give LEFT and RIGHT. A row past the end puts the cursor on 0 and gives
    // NO_COMMAND. Other commands pass unchanged.
    int translateListTouch(int command, const int touchPoint[2], int tapCommand, int& result);
    // Takes the cursor row's text and type from the items themselves (not
    // from the last draw); false when the cursor stands on no item.
    bool takeCursorRow();
    // Copies the background over the list area, draws title (may be null)
    // at the top and the rows two row heights below it.
    void drawUnderTitle(SDL_Surface* title, int frameTime);

    // Draws the visible rows, at most numRows + 1 and only those that fit
    // above the bottom of the list area; frameTime is not used by the list.
    // highlightFrom alone (highlightTo -1) highlights one row, both a range.
    void draw(int frameTime, bool drawIcons, int highlightFrom, int highlightTo);
    // Draws rows as a label line and a value line (the settings view).
    void drawWithValues(const std::vector<std::string>& values);
    void loadImages();
    // Draws the skin background over the list area again.
    void restoreBackground();
    // Play/pause by the state the view last saw: paused resumes, playing
    // pauses (playerState follows), any other state does nothing.
    void togglePause();

    MpdConnection* conn;  // kept for the subclasses; the list never uses it
    std::vector<std::pair<std::string, int> > items;  // display text, row type
    std::vector<int> rowLookup;  // indexed by screen y: the row offset from top
    SDL_Surface* screen;
    TTF_Font* font;        // row texts; not owned
    SDL_Rect textPos;      // where the next row's text goes
    SDL_Rect* rect;        // the list area; owned by the caller, who may change it
    SDL_Rect rowRect;      // background of the row being drawn
    SDL_Rect iconRect;     // where the next row's type icon goes
    SDL_Rect upArrowRect;
    SDL_Rect downArrowRect;
    Config* config;
    int topY;              // the y every draw starts from again
    int top;               // index of the first visible item
    int cursor;            // index of the selected item
    int lastIndex;         // number of items - 1, kept by whoever fills items
    std::string selectedText;  // the cursor row's text as last drawn
    int selectedType;          // the cursor row's type as last drawn
    int playerState;       // the daemon's play state as the view last saw it; 3 shows the pause marker
    int skip;              // row height in pixels
    int numRows;           // a page: a draw shows numRows + 1 rows (those inside rect), paging moves by numRows
    SDL_Color itemColor;
    SDL_Color curItemColor;
    SDL_Surface* bg;       // the skin background, for the subclasses; not owned
    SDL_Surface* curItemImage;    // "bg_curItem.png"; owned
    SDL_Surface* highlightImage;  // set by a subclass; not owned
    SDL_Surface* pauseImage;      // "pause.png"; owned
    SDL_Surface* downImage;       // "down.png"; owned
    SDL_Surface* upImage;         // "up.png"; owned
    SDL_Surface* folderIcon;      // row types 0, 2 and 3; set by a subclass, not owned
    SDL_Surface* fileIcon;        // row type 1; not owned
    SDL_Surface* filterIcon;      // row type 4; not owned
    bool redraw;           // the view must be drawn; set by draw, cleared by the subclass
    bool imagesLoaded;     // loading was tried, whether or not each file existed

protected:
    // Appends entries for y from 0 up to, not including, endY: 0 above
    // firstRowY, then the row offsets (the first row skip + 1 pixels high,
    // every later one skip pixels).
    void appendRowTable(int firstRowY, int endY);
    // The same with rows of rowPixels (the first one rowPixels + 1).
    void appendRowTable(int firstRowY, int endY, int rowPixels);

private:
    SDL_Surface* iconFor(int rowType) const;
    void drawArrows(int rowsDrawn);
    void drawPauseMarker();
    // Clips the screen to the part of area inside the list area.
    void clipInsideList(SDL_Rect area);
};
