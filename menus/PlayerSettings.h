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

// The row kinds of the settings view, in the list's row type.
enum SettingsRowKind : int {
    CancelRow = 0,
    SaveRow = 8,
    ClockRow = 21,
    LanguageRow = 22,
    SkinRow = 23,
    SoftVolumeRow = 24,
    ClockLockedRow = 25,
    InstallPathRow = 26,
    MusicPathRow = 27,
    PlaylistPathRow = 28,
    ArtPathRow = 29,
    SpacerRow = 99,
};

// The settings screen: twelve two-line rows (label, chosen value) for the CPU
// clocks, the language, the skin, the software volume and the four paths,
// then Save and Cancel. Option rows cycle through a fixed list; path rows are
// typed on the on-screen keyboard. Save stores the nine settings, may change
// the CPU clock and rewrite the daemon's "mpd.conf", and reloads the store.
// Both Save and Cancel go back to the menu (SHOW_SETTINGS_PAGE).
//
// Like the list base, its state is open to its tests.
class PlayerSettings final : public Scroller {
public:
    static constexpr int kOptionRowCount = 9;  // rows 0 to 8 carry a setting

    // Reads nothing yet: the first draw or command builds the rows.
    PlayerSettings(MpdConnection* conn, SDL_Surface* screen, SDL_Surface* bg, TTF_Font* font,
                   SDL_Rect* rect, Config* config, int skip, int numRows, Gp2xHardware* gp2x,
                   Keyboard* keyboard);
    ~PlayerSettings();

    // Draws when forced, or when not covered and something changed; true
    // when it drew.
    bool draw(bool force, int frameTime, bool covered);
    // xy is the touch point of TOUCH_TAP. Gives KEYBOARD_SHOWN when a path
    // row opened the keyboard, SHOW_SETTINGS_PAGE after Save or Cancel, 0 for
    // a handled tap or move, else the command unchanged.
    int processCommand(int command, const int xy[2]);

    // Stores the choices, saves "tarvu.conf", changes the clock and rewrites
    // "mpd.conf" when their settings changed, and reloads the store. When
    // "mpd.conf" could not be written, the settings it carries stay stored as
    // they were, while the rows keep the choices. False when "tarvu.conf"
    // could not be written: then nothing else is done, and the store and the
    // rows stay as they were before.
    bool save();
    // Replaces the daemon's managed lines of "mpd.conf" with the settings';
    // false, with the reason printed, when "mpd.conf" was left as it was.
    bool writeMpdConf();

    // The touch table: two text lines a row, below the title band.
    void makeRowLookup() override;
    int currentRowKind() const;
    // The cursor row's chosen text ("" on a row without a choice).
    std::string currentValue() const;

    bool rowsBuilt;
    Gp2xHardware* gp2x;
    std::vector<std::vector<std::string> > optionLists;  // rows 0 to 8, in row order
    // The choice of rows 0 to 8: an entry of that row's list, or null when
    // the list is empty (the row then shows and keeps the stored setting).
    std::vector<std::string*> chosenOptions;
    std::vector<std::string> values;  // the second lines of rows 0 to 8, as last drawn
    Keyboard* keyboard;
    SDL_Surface* titleSurface;  // owned

private:
    void buildRows();
    void setItems(const std::vector<std::pair<std::string, int> >& rows);
    void buildOptionLists();
    // The stored setting that row shows and keeps while it has no choice.
    std::string storedValue(int row) const;
    // The chosen text of a row as Save stores it (a path ends in "/").
    std::string storedForm(int row) const;
    // The text a row shows as its value.
    std::string shownValue(int row) const;
    // Moves the row's choice by one entry, wrapping at both ends.
    void stepChoice(int row, int step);
    bool isPathRow(int row) const;
    // MENU_SELECT on the cursor row; gives the result of the command.
    int selectRow(int command);
    int handleTap(const int xy[2]);
    // The row offset that a screen y touches, or -1 outside the table.
    int touchedOffset(int y) const;
    void changeClock();
    // Text typed for the cursor's path row; an empty one keeps the row's value.
    void takeTypedPath(const std::string& text);
    // Stores the settings that "mpd.conf" carries back as they were, in the
    // daemon key order, and saves them.
    void keepDaemonSettings(const std::vector<std::string>& oldValues);
};
