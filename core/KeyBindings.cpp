/*
 * Turns button and touch events into command codes through names bound in a key file. Reading
 * fills three tables keyed by command name: press buttons, hold buttons and two-button
 * combinations. A button or finger going down is remembered and timed, tick turns the time held
 * into holds and drags, and the release gives the press command or a tap unless a hold came first.
 * Lookups take the first command in a list that is bound to the current button, so the order of a
 * list is its priority.
 */
#include "core/KeyBindings.h"

#include "core/Print.h"

#include "core/Config.h"
#include "core/FileReplace.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <stdexcept>

namespace {

struct NamedCode {
    const char* name;
    int code;
};

// Names are compared exactly, including case. buttonCode takes a name that is not listed here by
// its first byte.
const std::vector<NamedCode> buttonNames = {
    {"GAME_UP", 0},      {"GAME_LEFT", 2},   {"GAME_DOWN", 4},      {"GAME_RIGHT", 6},
    {"GAME_START", 8},   {"GAME_SELECT", 9}, {"GAME_L", 10},        {"GAME_R", 11},
    {"GAME_A", 12},      {"GAME_B", 13},     {"GAME_X", 14},        {"GAME_Y", 15},
    {"GAME_VOL_UP", 16}, {"GAME_VOL_DOWN", 17}, {"Escape", 27},     {"Space", 32},
    {"Up", 273},         {"Down", 274},      {"Right", 275},        {"Left", 276},
};

// Navigation fires when its button goes down and repeats while it is held.
const std::vector<NamedCode> navigationCommands = {
    {"RIGHT", RIGHT}, {"LEFT", LEFT}, {"UP", UP}, {"DOWN", DOWN}, {"VOL_UP", VOL_UP}, {"VOL_DOWN", VOL_DOWN},
};

// MENU_HELP has to stay last, because the hold list below is made by dropping the final entry; new
// commands go before it.
const std::vector<NamedCode> globalPressCommands = {
    {"SHOW_CONTROLS", SHOW_CONTROLS}, {"DETACH_CLIENT", DETACH_CLIENT}, {"SHOW_MENU", SHOW_MENU},
    {"LOCK", LOCK},                   {"TOGGLE_MODE", TOGGLE_MODE},     {"TOGGLE_VIEW", TOGGLE_VIEW},
    {"MENU_SELECT", MENU_SELECT},     {"MENU_CANCEL", MENU_CANCEL},     {"MENU_HELP", MENU_HELP},
};

// The same without the last, MENU_HELP, which a hold never gives.
const std::vector<NamedCode> globalHoldCommands(globalPressCommands.begin(), globalPressCommands.end() - 1);

const std::vector<NamedCode> browserCommands = {
    {"LIB_SELECT", LIB_SELECT},   {"LIB_PLAY_PAUSE", LIB_PLAY_PAUSE}, {"LIB_PREV_DIR", LIB_PREV_DIR},
    {"LIB_STOP", LIB_STOP},       {"LIB_ADD_TO_PL", LIB_ADD_TO_PL},   {"LIB_ADD_AS_PL", LIB_ADD_AS_PL},
    {"LIB_QUEUE", LIB_QUEUE},
};

// The first list is taken by value, so the shared list passed in stays unchanged.
std::vector<NamedCode> joined(std::vector<NamedCode> first, const std::vector<NamedCode>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// What the playlist and the full-screen player both answer to.
const std::vector<NamedCode> playerCommands = {
    {"PL_PLAY_PAUSE", PL_PLAY_PAUSE}, {"PL_STOP", PL_STOP},
    {"PL_NEXT", PL_NEXT},             {"PL_FF", PL_FF},
    {"PL_PREV", PL_PREV},             {"PL_REW", PL_REW},
    {"PL_TOGGLE_RND_RPT", PL_TOGGLE_RND_RPT}, {"PL_RND", PL_RND},
    {"PL_RPT", PL_RPT},
};

// Objects in one file are built in the order of their definitions, so playerCommands must stand
// above this. The shared commands come first and win when a button is bound to one of them and to
// one of the three added here.
const std::vector<NamedCode> playlistCommands = joined(playerCommands, {
    {"PL_REMOVE_FROM_PL", PL_REMOVE_FROM_PL}, {"PL_MOVE_IN_PL", PL_MOVE_IN_PL}, {"PL_QUEUE_NEXT", PL_QUEUE_NEXT},
});

const std::vector<NamedCode> fullPlayingCommands = joined(playerCommands, {{"NP_FLIP_ART", NP_FLIP_ART}});

const std::vector<NamedCode> plBrowserCommands = {
    {"PLBROWSE_SELECT", PLBROWSE_SELECT}, {"PLBROWSE_PLAY_PAUSE", PLBROWSE_PLAY_PAUSE},
    {"PLBROWSE_STOP", PLBROWSE_STOP},     {"PLBROWSE_APPEND", PLBROWSE_APPEND},
    {"PLBROWSE_DEL", PLBROWSE_DEL},
};

const std::vector<NamedCode> bookmarkCommands = {
    {"BOOKMRK_SELECT", BOOKMRK_SELECT}, {"BOOKMRK_PLAY_PAUSE", BOOKMRK_PLAY_PAUSE},
    {"BOOKMRK_STOP", BOOKMRK_STOP},     {"BOOKMRK_DEL", BOOKMRK_DEL},
};

// Every list of command names that the mapping asks for.
const std::vector<const std::vector<NamedCode>*> commandLists = {
    &navigationCommands,
    &globalPressCommands,
    &browserCommands,
    &playlistCommands,
    &fullPlayingCommands,
    &plBrowserCommands,
    &bookmarkCommands,
};

const char* const kKeysFile = "keys";

// A line of the file as a message may show it: printable bytes only (others
// become "?"), cut after a few dozen.
std::string excerpt(const std::string& line)
{
    constexpr std::size_t kLongest = 40;
    std::string shown;
    for (std::size_t at = 0; at < line.size() && at < kLongest; ++at) {
        const unsigned char byte = static_cast<unsigned char>(line[at]);
        shown += byte >= 0x20 && byte < 0x7F ? static_cast<char>(byte) : '?';
    }
    // A line of 40 bytes is shown whole; one of 41 loses its last byte and gains the dots.
    if (line.size() > kLongest)
        shown += "...";
    return shown;
}

// Gives the code of the first command whose name satisfies the predicate, or NO_COMMAND when none
// does; later matches are not looked at.
template <typename Predicate>
CommandCode firstMatch(const std::vector<NamedCode>& commands, Predicate bound)
{
    for (const NamedCode& command : commands)
        if (bound(command.name))
            return command.code;
    return NO_COMMAND;
}

bool isNavigationName(const std::string& name)
{
    for (const NamedCode& command : navigationCommands)
        if (name == command.name)
            return true;
    return false;
}

// The first item of a value opens the command's list in a table that has
// none (and is dropped where one exists); a later item joins an open list.
template <typename Table, typename Entry>
void bindEntry(Table& table, const std::string& commandName, const Entry& entry, bool firstItem)
{
    auto found = table.find(commandName);
    if (firstItem) {
        if (found == table.end())
            table[commandName].push_back(entry);
    } else if (found != table.end()) {
        found->second.push_back(entry);
    }
}

// The lookups return references, so a name without bindings needs an empty list that outlives the
// call.
const std::vector<int> noButtons;
const std::vector<std::pair<int, int>> noCombos;

} // namespace

KeyBindings::KeyBindings(const InputSource* inputSource)
    : source(inputSource ? inputSource : &wallClock)
{
    // The file is read completely before parsing starts, so a read error throws instead of leaving
    // part of the commands bound.
    std::string text;
    if (!readWholeFile(kKeysFile, text)) {
        if (errno == ENOENT)
            throw std::runtime_error(std::string("CONFIG: Unable to open key config file: ") + kKeysFile);
        throw std::runtime_error(std::string("CONFIG: Unable to read key config file: ") + kKeysFile + ": "
            + std::strerror(errno));
    }
    std::istringstream keys(text);
    readStream(keys);
    // Without a single command bound only the touch screen reaches the program.
    if (!bindsAnyCommand())
        printLine(
            std::string(kKeysFile) + " binds none of the program's commands: only the touch screen works");
}

// Binds from a stream that is already open. Unlike the constructor above, this one prints no
// message when no command ends up bound.
KeyBindings::KeyBindings(std::istream& keys, const InputSource* inputSource)
    : source(inputSource ? inputSource : &wallClock)
{
    readStream(keys);
}

void KeyBindings::trim(std::string& text)
{
    Config::trim(text);
}

void KeyBindings::readStream(std::istream& input)
{
    Config::readNumberedKeyValueLines(input,
        [this](const std::string& name, const std::string& value, int number, const std::string& line) {
            bindValue(name, value,
                std::string(kKeysFile) + " line " + std::to_string(number) + " (" + excerpt(line) + ")");
        });
}

// bindValue stores a line under whatever name it carries, so filled tables alone prove nothing.
// Only names from the command lists count here.
bool KeyBindings::bindsAnyCommand() const
{
    for (const std::vector<NamedCode>* list : commandLists) {
        for (const NamedCode& command : *list) {
            if (pressBindings.count(command.name) || holdBindings.count(command.name)
                || comboBindings.count(command.name))
                return true;
        }
    }
    return false;
}

// "GAME_B" gives 13 from the table. "a" gives 97, and so does "abc", since just the first byte of
// an unlisted name is used.
int KeyBindings::buttonCode(const std::string& name)
{
    for (const NamedCode& button : buttonNames)
        if (name == button.name)
            return button.code;
    if (name.empty())
        return NoButton;
    return static_cast<unsigned char>(name[0]);
}

// Binds one command outside the reading of a file, so a message quotes the pair itself instead of
// a line number.
void KeyBindings::parseBinding(const std::string& commandName, const std::string& value)
{
    bindValue(commandName, value, std::string(kKeysFile) + " (" + excerpt(commandName + "=" + value) + ")");
}

// Splits a value into items and files their button codes under the command. "GAME_A" goes to the
// press table as 12, "HOLD_GAME_A" to the hold table, and "GAME_L+GAME_R" to the combinations as
// the pair 10 and 11.
void KeyBindings::bindValue(
    const std::string& commandName, const std::string& value, const std::string& where)
{
    const bool navigation = isNavigationName(commandName);
    // Both marks live outside the loop, so they hold for the rest of the value once set.
    // "HOLD_GAME_A,GAME_B" therefore binds 12 and 13 as hold buttons, and a single button after a
    // combination is skipped with a message.
    bool holdMark = false;
    bool comboMark = false;
    bool firstItem = true;

    std::string::size_type start = 0;
    while (start < value.size()) {
        // Items are split at ","; a "," at the very end adds no item.
        std::string::size_type comma = value.find(',', start);
        std::string item = value.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        start = comma == std::string::npos ? value.size() : comma + 1;

        if (item.compare(0, 5, "HOLD_") == 0) {
            item.erase(0, 5);
            holdMark = true;
        }
        std::string::size_type plus = item.find('+');
        if (plus != std::string::npos)
            comboMark = true;
        std::string skipped = skipReason(item, plus, comboMark);
        if (!skipped.empty()) {
            printLine(where + ": " + skipped + ", skipped");
            continue;
        }

        if (comboMark) {
            auto pair = std::make_pair(buttonCode(item.substr(0, plus)), buttonCode(item.substr(plus + 1)));
            bindEntry(comboBindings, commandName, pair, firstItem);
        } else {
            int code = buttonCode(item);
            // Navigation goes into both tables whether or not the item has the hold prefix:
            // buttonDown looks it up as a press for the first step, and holdCommand looks it up as
            // a hold for the repeats.
            if (holdMark || navigation)
                bindEntry(holdBindings, commandName, code, firstItem);
            if (!holdMark || navigation)
                bindEntry(pressBindings, commandName, code, firstItem);
        }
        // Not reached for a skipped item, so when the leading item is bad the next good one still
        // opens the list.
        firstItem = false;
    }
}

// Gives the text for the message, or an empty string when the item can be bound. "GAME_A+" is
// refused because its plus, at index 6 of 7 characters, leaves no second name.
std::string KeyBindings::skipReason(const std::string& item, std::string::size_type plus, bool comboMark)
{
    // An empty name would bind code 0, which is the GAME_UP button.
    if (item.empty() || plus == 0 || (plus != std::string::npos && plus + 1 == item.size()))
        return "an empty button name";
    if (comboMark && plus == std::string::npos)
        return "\"" + excerpt(item) + "\" is not a combination of two buttons";
    return "";
}

const std::vector<int>& KeyBindings::pressButtons(const std::string& commandName) const
{
    auto found = pressBindings.find(commandName);
    return found == pressBindings.end() ? noButtons : found->second;
}

const std::vector<int>& KeyBindings::holdButtons(const std::string& commandName) const
{
    auto found = holdBindings.find(commandName);
    return found == holdBindings.end() ? noButtons : found->second;
}

const std::vector<std::pair<int, int>>& KeyBindings::comboButtons(const std::string& commandName) const
{
    auto found = comboBindings.find(commandName);
    return found == comboBindings.end() ? noCombos : found->second;
}

bool KeyBindings::isPressed(const std::string& name) const
{
    // While a pair is being looked up, single-button bindings do not count. The pair matches in
    // either order, so it does not matter which button went down first.
    if (comboActive) {
        for (const auto& combo : comboButtons(name))
            if ((combo.first == currentButton && combo.second == secondButton)
                || (combo.first == secondButton && combo.second == currentButton))
                return true;
        return false;
    }
    for (int button : pressButtons(name))
        if (button == currentButton)
            return true;
    return false;
}

bool KeyBindings::isHeld(const std::string& name) const
{
    // Inside a combination every lookup goes to the combinations.
    if (comboActive)
        return isPressed(name);
    for (int button : holdButtons(name))
        if (button == currentButton)
            return true;
    return false;
}

CommandCode KeyBindings::navCommand(UiMode) const
{
    return firstMatch(navigationCommands, [this](const char* name) { return isPressed(name); });
}

// Looks only at the commands that belong to the given mode; the callers combine the result with
// the global commands.
CommandCode KeyBindings::modeCommand(UiMode mode, bool hold) const
{
    auto bound = [this, hold](const char* name) { return hold ? isHeld(name) : isPressed(name); };
    switch (mode) {
    case BrowserMode:
        return firstMatch(browserCommands, bound);
    case PlaylistMode:
        return firstMatch(playlistCommands, bound);
    // NP_FLIP_ART is in the press list alone, so holding its button does not give it here, while
    // the commands for editing the playlist can be held.
    case FullPlayingMode:
        // The full-screen player holds with the playlist's list.
        return firstMatch(hold ? playlistCommands : fullPlayingCommands, bound);
    case PLBrowserMode:
        return firstMatch(plBrowserCommands, bound);
    case BookmarksMode:
        return firstMatch(bookmarkCommands, bound);
    case MenuMode:
        // Only a button in the hold list of the select command picks a menu item.
        return isHeld("MENU_SELECT") ? MENU_ITEM_SELECT : NO_COMMAND;
    default:
        return NO_COMMAND;
    }
}

// The mode's own command wins over a global one on the same button. Navigation is left out, as
// buttonDown has already given it.
CommandCode KeyBindings::pressCommand(UiMode mode) const
{
    CommandCode command = firstMatch(globalPressCommands, [this](const char* name) { return isPressed(name); });
    CommandCode own = modeCommand(mode, false);
    return own != NO_COMMAND ? own : command;
}

// The mode's own command comes first, then navigation, then the global ones. repeatHold tells tick
// whether to let the timer run on.
CommandCode KeyBindings::holdCommand(UiMode mode)
{
    if (currentButton == TouchCode)
        return TOUCH_HOLD;
    auto held = [this](const char* name) { return isHeld(name); };

    CommandCode command = firstMatch(navigationCommands, held);
    if (command != NO_COMMAND)
        repeatHold = true;
    else
        command = firstMatch(globalHoldCommands, held);

    CommandCode own = modeCommand(mode, true);
    // Seeking, like navigation, repeats while held.
    if (own == PL_FF || own == PL_REW)
        repeatHold = true;
    return own != NO_COMMAND ? own : command;
}

// A running timer keeps its start, so calling this again does not shorten the time held.
void KeyBindings::startTimer()
{
    if (timerRunning)
        return;
    pressStart = source->nowMicros();
    lastTime = pressStart;
    timerRunning = true;
}

void KeyBindings::stopTimer()
{
    lastTime = source->nowMicros();
    timerRunning = false;
}

// Clears the state that decides what a release means, so callers must work out their command
// before calling this.
void KeyBindings::releaseReset()
{
    currentButton = NoButton;
    holdFired = false;
    touchMoved = false;
    stopTimer();
}

// The first button gives navigation at once. Its other commands wait, since the press may still
// turn into a hold or into half of a combination.
CommandCode KeyBindings::buttonDown(int button, UiMode mode)
{
    if (currentButton == NoButton) {
        currentButton = button;
        repeatHold = false;
        startTimer();
        return navCommand(mode);
    }
    if (button == currentButton)
        return NO_COMMAND;

    // A second button: the pair is looked up among the combinations, and
    // the release of either button afterwards gives nothing.
    secondButton = button;
    // Sends isPressed to the combinations, so both buttons and this flag must be set before
    // pressCommand and cleared after it. A button pressed during a touch comes this way too and
    // ends the touch without a tap.
    comboActive = true;
    CommandCode command = pressCommand(mode);
    currentButton = NoButton;
    secondButton = NoButton;
    comboActive = false;
    holdFired = false;
    touchMoved = false;
    stopTimer();
    return command;
}

// A press command needs the release of the current button with no hold fired before it. The
// release of a different button gives nothing, yet it still resets the state.
CommandCode KeyBindings::buttonUp(int button, UiMode mode)
{
    CommandCode command = button == currentButton && !holdFired ? pressCommand(mode) : NO_COMMAND;
    releaseReset();
    return command;
}

// The command passed in is handed back unchanged unless the select button was released.
CommandCode KeyBindings::buttonUpInPopup(int button, UiMode, CommandCode command)
{
    // In a popup only the select button gives a command on release; the
    // navigation commands have already fired on the way down.
    if (button == currentButton && !holdFired && isPressed("MENU_SELECT"))
        command = MENU_SELECT;
    releaseReset();
    return command;
}

CommandCode KeyBindings::touchDown(UiMode, int x, int y)
{
    // A finger that lands while a button is down is ignored, so the button keeps its timing.
    if (currentButton != NoButton)
        return NO_COMMAND;
    currentButton = TouchCode;
    repeatHold = false;
    touchX = x;
    touchY = y;
    startTimer();
    return NO_COMMAND;
}

CommandCode KeyBindings::touchUp(UiMode, int x, int y)
{
    // A tap needs a touch that neither fired a hold nor dragged, and that ends within TapRadius of
    // its start on both axes, the radius itself included. This must be read before releaseReset
    // clears the flags.
    bool tap = currentButton == TouchCode && !holdFired && !touchMoved && std::abs(x - touchX) <= TapRadius
        && std::abs(y - touchY) <= TapRadius;
    releaseReset();
    return tap ? TOUCH_TAP : NO_COMMAND;
}

// Called repeatedly while something is held. It hands back the command it was given when nothing
// is due, and it writes to point only during a touch.
CommandCode KeyBindings::tick(CommandCode command, UiMode mode, int point[2])
{
    if (currentButton == NoButton || !timerRunning)
        return command;
    lastTime = source->nowMicros();
    std::int64_t held = lastTime - pressStart;

    if (currentButton != TouchCode) {
        if (held <= HoldThresholdMicros)
            return command;
        command = holdCommand(mode);
        // Makes the coming release give no press command on top of the hold.
        holdFired = true;
        // With the timer stopped, later ticks return early and the hold fires once. A repeating
        // hold leaves it running, and as pressStart does not move, each further tick is past the
        // threshold and gives the command again.
        if (!repeatHold)
            stopTimer();
        return command;
    }

    source->pointerPosition(point[0], point[1]);
    // A drag has to begin before the threshold passes: after that an unmoved touch is a hold on
    // each tick, however far the finger then goes. Once touchMoved is set, the touch can no longer
    // become a hold.
    if (held > HoldThresholdMicros && !touchMoved) {
        // The timer keeps running: the hold repeats while the finger stays.
        holdFired = true;
        return TOUCH_HOLD;
    }
    return touchDragCommand(command, point[0], point[1]);
}

CommandCode KeyBindings::touchDragCommand(CommandCode command, int x, int y)
{
    // Horizontal movement is tested first, so a diagonal beyond the band on both axes counts as
    // left or right.
    if (std::abs(x - touchX) <= DragBand) {
        if (std::abs(y - touchY) <= DragBand)
            return command;
        // touchY stays: a vertical drag repeats while the finger stays beyond the band.
        touchMoved = true;
        return y < touchY - DragBand ? TOUCH_DRAG_UP : TOUCH_DRAG_DOWN;
    }
    // One command per band width of horizontal movement.
    touchMoved = true;
    CommandCode drag = x > touchX + DragBand ? TOUCH_DRAG_RIGHT : TOUCH_DRAG_LEFT;
    // Measures the next step from here. If the band were 10 and the touch began at 100, reaching
    // 115 would give one drag to the right, and the next would need 126.
    touchX = x;
    return drag;
}

// Gives the microseconds since the press began, or 0 when no timer runs, which includes the time
// after a hold that does not repeat.
std::int64_t KeyBindings::holdTime()
{
    if (!timerRunning)
        return 0;
    lastTime = source->nowMicros();
    return lastTime - pressStart;
}
