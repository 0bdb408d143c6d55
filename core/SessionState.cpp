#include "core/SessionState.h"

#include "core/Config.h"

#include <fstream>

const char* const kSessionStateFile = ".tarvState";

SessionState readSessionState(const std::string& fileName)
{
    Config file(fileName);
    SessionState state;
    state.mode = file.getItemAsNum("mode");
    state.volumeStep = file.getItemAsNum("vol");
    if (state.volumeStep < 1 || state.volumeStep > 20)
        state.volumeStep = 10;
    state.playing = file.getItemAsNum("playing");
    return state;
}

bool writeSessionState(const std::string& fileName, const SessionState& state)
{
    std::ofstream output(fileName, std::ios::trunc);
    output << "mode=" << state.mode << "\n"
           << "vol=" << state.volumeStep << "\n"
           << "playing=" << state.playing << "\n";
    output.close();
    return !output.fail();
}
