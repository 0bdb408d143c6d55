/*
 * Loads and saves the state file as three key=value lines, mode, vol and playing; the writer's
 * keys must match those the reader looks up.
 */
#include "core/SessionState.h"

#include "core/Config.h"
#include "core/FileReplace.h"
#include "core/Print.h"

#include <cerrno>
#include <cstring>

const char* const kSessionStateFile = ".tarvState";

SessionState readSessionState(const std::string& fileName)
{
    SessionState state;
    std::string text;
    // This read only proves that the file can be read, while errno still holds the reason; the
    // values come from Config below.
    if (!readWholeFile(fileName, text)) {
        // The program writes the file itself at exit: start as a first run does.
        const std::string why
            = errno == ENOENT ? " is missing" : std::string(" cannot be read (") + std::strerror(errno) + ")";
        printLine(fileName + why + ": starting with the library, volume step 10, not playing");
        return state;
    }
    Config file(fileName);
    state.mode = file.getItemAsNum("mode");
    state.volumeStep = file.getItemAsNum("vol");
    // A saved 0 or 21 becomes 10, so the step stays an index within the 21-entry volume table.
    if (state.volumeStep < 1 || state.volumeStep > 20)
        state.volumeStep = 10;
    state.playing = file.getItemAsNum("playing");
    return state;
}

bool writeSessionState(const std::string& fileName, const SessionState& state)
{
    std::string text = "mode=" + std::to_string(state.mode) + "\n" + "vol=" + std::to_string(state.volumeStep)
        + "\n" + "playing=" + std::to_string(state.playing) + "\n";
    if (replaceFile(fileName, fileName + ".tmp", text))
        return true;
    printLine("unable to write " + fileName + ": " + std::strerror(errno));
    return false;
}
