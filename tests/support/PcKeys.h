// The bindings of a "keys" file as keys of a PC keyboard, for driving the
// built program with xdotool: each button name becomes the X name of the key
// whose SDL symbol is its code (joystick buttons share the code space with
// key symbols: GAME_B is Return, GAME_START Backspace, GAME_SELECT Tab).
#pragma once

#include <string>
#include <vector>

struct PcBinding {
    enum Kind { Press, Hold, Combination };
    std::string command;
    Kind kind = Press;
    // The X key names of its one button, or of a combination's two; "" for
    // a button that no PC key gives.
    std::vector<std::string> keys;
};

// The X key name of a button name of the "keys" file, "" when a PC keyboard
// has no key of that symbol.
std::string xKeyOf(const std::string& button);

// Every item of the file, in order, of the kind the program binds it as: a
// "HOLD_" or "+" item makes it and the items after it on its line holds or
// combinations, and an item that finds no list of its kind for the command
// binds nothing and is left out.
std::vector<PcBinding> readPcBindings(const std::string& keysFile);

// The first PC key that gives `command` as a press; "" when there is none.
std::string pressKeyFor(const std::vector<PcBinding>& bindings, const std::string& command);
