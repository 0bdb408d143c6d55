/*
 * Starts the built program on a virtual display, finds its window and takes pictures of it. The
 * output file links the first two steps: programWindow must be given the file that startProgramOn
 * directs the output to, since it waits for a message there before it searches.
 */
#include "support/ProgramWindow.h"

#include "support/ChildProcess.h"
#include "support/CoreTestDirs.h"
#include "support/VirtualDisplay.h"

#include <cstdlib>

std::unique_ptr<ChildProcess> startProgramOn(const std::string& runDir, const VirtualDisplay& display)
{
    ChildProcess::Options options;
    options.dir = runDir;
    options.setEnv = {"DISPLAY=" + display.name};
    // An inherited driver setting could keep SDL off the display named above.
    options.unsetEnv = {"SDL_VIDEODRIVER"};
    options.outputFile = runDir + "/output.txt";
    return std::unique_ptr<ChildProcess>(new ChildProcess({std::string(TARVU_BINARY_DIR) + "/tarvu"}, options));
}

std::string programWindow(const VirtualDisplay& display, ChildProcess& program, const std::string& outputFile)
{
    // 600 rounds of 50 ms allow about 30 seconds, besides the time the searches take.
    for (int wait = 0; wait < 600; ++wait) {
        if (readFile(outputFile).find("away we go") != std::string::npos) {
            std::string found = display.xdotoolOutput("search --class tarvu");
            if (!found.empty())
                return found.substr(0, found.find('\n'));
        }
        if (program.wait(0) != -1)
            return "";
        sleepMs(50);
    }
    return "";
}

bool shootWindow(const VirtualDisplay& display, const std::string& window, const std::string& file)
{
    std::string command = "DISPLAY=" + display.name + " import -window " + window + " '" + file + "'";
    return std::system(command.c_str()) == 0;
}
