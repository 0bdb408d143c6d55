#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <string>
#include <utility>
#include <vector>

#include "ui/Scroller.h"

class Config;
class Gp2xHardware;
class Keyboard;
struct MpdConnection;

// What the popup holds; any other value draws nothing and selects nothing.
enum PopupType : int {
    SaveAsPopup = 0,
    MenuPopup = 2,
};

// The row kinds of a popup, and what choosing one does.
enum PopupItemType : int {
    PlainItem = 0,           // nothing: main only closes the popup
    SaveNameItem = 5,        // the typed-name row of the save-as popup; as a plain row
    ToggleBindingsItem = 12, // switches the key-bindings help between its two lists
    CommandItem = 13,        // runs the row's command from commands
};

// The single modal list box shown over the current view: a bordered
// rectangle with a title line and a list of rows. A filler sets the rows,
// commands, geometry and title; the popup draws itself, moves its cursor,
// turns a tap into a choice and tells main which command the chosen row
// stands for.
class Popup final : public Scroller {
public:
    // skip is ignored: the row height comes from the popup's own font. gp2x
    // and keyboard are not needed by the popup.
    Popup(MpdConnection* conn, SDL_Surface* screen, Config* config, SDL_Rect* rect, int skip,
          int numRows, Gp2xHardware* gp2x, Keyboard* keyboard);
    ~Popup();

    // Copies the rows; the cursor goes to the first row, top stays.
    void setItems(const std::vector<std::pair<std::string, int> >& newItems, int newType);
    // Overwrites the rectangle that rect points to and derives the rest.
    void setRect(const SDL_Rect& r);
    void setTitle(const std::string& newTitle) { title = newTitle; }
    void makeRowLookup() override;

    void render();
    void draw();
    // xy is the touch point, read for TOUCH_TAP only.
    int processCommand(int command, int xy[2]);
    int selectedItemType() const;
    // The command of the chosen row: MENU_HELP for the bindings toggle, the
    // row's command for a CommandItem, else 0.
    int selectedAction();
    std::string selectedText() const;

    // The fillers of the context popup and the key-bindings help; defined
    // with the menus. They return 1: the popup is open.
    int showContextPopup(SDL_Surface* screen, Config* config, int mode);
    int showBindingsPopup(SDL_Surface* screen, Config* config, int mode);

    std::string title;
    SDL_Rect borderRect;   // the popup rectangle grown by one pixel on every side
    SDL_Color borderColor;
    SDL_Color backColor;
    int type;              // PopupType of the last setItems
    bool showGlobalBindings;  // the key-bindings help shows the global list
    // Parallel to the items: first is the row's command (0 for none).
    std::vector<std::pair<int, int> > commands;

private:
    bool showsRows() const { return type == SaveAsPopup || type == MenuPopup; }
    bool cursorOnItem() const;
};
