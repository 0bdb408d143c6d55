#pragma once

#include "core/CommandCode.h"
#include "core/InputSource.h"
#include "core/UiMode.h"

#include <cstdint>
#include <istream>
#include <map>
#include <string>
#include <utility>
#include <vector>

// Turns one frame's raw input (a button or key going down or up, the touch
// screen pressed or released, time passing while something is held) into a
// CommandCode, from the bindings of the "keys" file. Joystick button numbers
// and SDL key symbols share one code space.
class KeyBindings {
public:
    using ButtonTable = std::map<std::string, std::vector<int>>;
    using ComboTable = std::map<std::string, std::vector<std::pair<int, int>>>;

    static constexpr int NoButton = -1;
    static constexpr int TouchCode = 9999;
    static constexpr std::int64_t HoldThresholdMicros = 800000;
    static constexpr int TapRadius = 18;
    static constexpr int DragBand = 40;

    // Reads "keys" from the current directory; throws std::runtime_error
    // "CONFIG: Unable to open key config file: keys" when it does not exist,
    // and one naming the file and the reason when it cannot be read. A file
    // that binds none of the commands is reported, and the program goes on.
    // Without a source the wall clock and SDL's pointer are read.
    explicit KeyBindings(const InputSource* inputSource = nullptr);
    // Reads the bindings from a stream instead of the file.
    explicit KeyBindings(std::istream& keys, const InputSource* inputSource = nullptr);
    KeyBindings(const KeyBindings&) = delete;
    KeyBindings& operator=(const KeyBindings&) = delete;

    void readStream(std::istream& input);
    void parseBinding(const std::string& commandName, const std::string& value);
    static void trim(std::string& text);
    // The code a button name of the file stands for.
    static int buttonCode(const std::string& name);

    CommandCode buttonDown(int button, UiMode mode);
    CommandCode buttonUp(int button, UiMode mode);
    CommandCode buttonUpInPopup(int button, UiMode mode, CommandCode command);
    CommandCode touchDown(UiMode mode, int x, int y);
    CommandCode touchUp(UiMode mode, int x, int y);
    // Once per frame: holds, repeats and touch drags; may overwrite point.
    CommandCode tick(CommandCode command, UiMode mode, int point[2]);
    // Microseconds since the current press began while the timer runs, else 0.
    std::int64_t holdTime();

    // The bound buttons of one command, empty when it has none of that kind.
    const std::vector<int>& pressButtons(const std::string& commandName) const;
    const std::vector<int>& holdButtons(const std::string& commandName) const;
    const std::vector<std::pair<int, int>>& comboButtons(const std::string& commandName) const;

private:
    // parseBinding, naming `where` (the file, its line) in what it reports.
    void bindValue(const std::string& commandName, const std::string& value, const std::string& where);
    // True when one of the command names that the mapping asks for is bound.
    bool bindsAnyCommand() const;
    // Why an item of a value binds nothing ("" when it binds).
    static std::string skipReason(const std::string& item, std::string::size_type plus, bool comboMark);
    CommandCode pressCommand(UiMode mode) const;
    CommandCode holdCommand(UiMode mode);
    CommandCode navCommand(UiMode mode) const;
    // The current mode's own command, from its press or its hold lookups.
    CommandCode modeCommand(UiMode mode, bool hold) const;
    bool isPressed(const std::string& name) const;
    bool isHeld(const std::string& name) const;
    CommandCode touchDragCommand(CommandCode command, int x, int y);
    void startTimer();
    void stopTimer();
    void releaseReset();

    InputSource wallClock;
    const InputSource* source;

    int currentButton = NoButton;  // the held button or key, TouchCode for the touch screen
    int secondButton = NoButton;   // the other button while a combination is looked up
    bool comboActive = false;      // lookups go to comboBindings
    std::int64_t pressStart = 0;   // microseconds
    std::int64_t lastTime = 0;     // microseconds: latest reading, or when the timer stopped
    bool timerRunning = false;
    ButtonTable pressBindings;
    ButtonTable holdBindings;
    ComboTable comboBindings;
    bool holdFired = false;        // the release of this press gives no command and no tap
    bool repeatHold = false;       // the hold of this press fires every frame
    int touchX = 0;                // press point; moves with each horizontal drag step
    int touchY = 0;
    bool touchMoved = false;       // dragged beyond the band: no hold, no tap
};
