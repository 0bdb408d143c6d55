// The built program (with the sanitizers) in a virtual X display against the
// real daemon, fed a fixed-seed random stream of key presses, holds and
// two-key combinations of every key the "keys" file binds that a PC keyboard
// has, and of taps, touch holds and drags over its window, at about 10
// events a second. Every exit, early (a tap on an exit button) or the final
// one (SIGTERM), must be clean: "Exited cleanly" with status 0 and no
// sanitizer report, a whole state file, a settings file with every setting
// and a sound song database. After an early exit the settings and the
// daemon's configuration are restored, the daemon is started again when it
// was stopped, and the stream goes on for the time left.
//
// TARVU_RANDOM_INPUT_SECONDS (default 15) and TARVU_RANDOM_INPUT_SEED
// (default 1907) change the run; scripts/random-input-run runs it longer.
#include "core/Config.h"
#include "mpdclient/MpdClient.h"
#include "support/ChildProcess.h"
#include "support/CoreTestDirs.h"
#include "support/DaemonView.h"
#include "support/PcKeys.h"
#include "support/RunLayout.h"
#include "support/VirtualDisplay.h"
#include "views/SongDb.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kLibrarySongs = 300;
constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 240;
constexpr int kMillisPerEvent = 100;  // about 10 events a second
constexpr int kQuietMillisBeforeTerm = 2000;
constexpr int kExitMillis = 10000;

int envNumber(const char* name, int fallback)
{
    const char* text = std::getenv(name);
    return text && *text ? std::atoi(text) : fallback;
}

// The key and value of every line of a settings-format file, in order.
std::vector<std::pair<std::string, std::string>> keyValueLines(const std::string& file)
{
    std::vector<std::pair<std::string, std::string>> lines;
    std::ifstream input(file);
    Config::readKeyValueLines(input, [&](const std::string& key, const std::string& value) {
        lines.emplace_back(key, value);
    });
    return lines;
}

// Every key the file binds that a PC keyboard has, less DETACH_CLIENT's.
std::vector<std::string> boundPcKeys(const std::string& keysFile)
{
    std::set<std::string> keys;
    std::set<std::string> detachKeys;
    for (const PcBinding& binding : readPcBindings(keysFile))
        for (const std::string& key : binding.keys)
            if (!key.empty())
                (binding.command == "DETACH_CLIENT" ? detachKeys : keys).insert(key);
    std::vector<std::string> result;
    for (const std::string& key : keys)
        if (!detachKeys.count(key))
            result.push_back(key);
    return result;
}

// One step of the stream: an xdotool command line and the number of input
// events it makes (mouse motion, which costs the program no frame, not
// counted).
struct Action {
    std::string xdotool;
    int events = 0;
    int millis = 0;  // the time the command itself takes
};

class InputStream {
public:
    InputStream(unsigned seed, std::vector<std::string> keys) : random(seed), keys(std::move(keys)) {}

    Action next(const std::string& window)
    {
        switch (pick(0, 9)) {
        case 0:
        case 1:
        case 2:
            return press(key());
        case 3:
            return hold(key());
        case 4:
            return combination();
        case 5:
        case 6:
            return tap(window);
        case 7:
            return touchHold(window);
        default:
            return drag(window);
        }
    }

    // The pause after an action that keeps the stream near 10 events a second.
    int pauseAfter(const Action& action)
    {
        return std::max(0, action.events * kMillisPerEvent - action.millis) + pick(0, 150);
    }

private:
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
    const std::string& key() { return keys[static_cast<std::size_t>(pick(0, static_cast<int>(keys.size()) - 1))]; }

    static std::string seconds(int millis)
    {
        char text[16];
        std::snprintf(text, sizeof text, "%d.%03d", millis / 1000, millis % 1000);
        return text;
    }

    Action press(const std::string& key)
    {
        int down = pick(30, 200);
        return {"keydown " + key + " sleep " + seconds(down) + " keyup " + key, 2, down};
    }

    // Past the 0.8 s that makes a press a hold.
    Action hold(const std::string& key)
    {
        int down = pick(900, 1700);
        return {"keydown " + key + " sleep " + seconds(down) + " keyup " + key, 2, down};
    }

    Action combination()
    {
        std::string first = key();
        std::string second = key();
        if (second == first)
            return press(first);
        int gap = pick(30, 300);
        return {"keydown " + first + " sleep " + seconds(gap) + " keydown " + second + " sleep 0.050 keyup "
                    + second + " keyup " + first,
                4, gap + 50};
    }

    std::string pointAt(const std::string& window, int x, int y)
    {
        return "mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y);
    }

    Action tap(const std::string& window)
    {
        int down = pick(30, 200);
        return {pointAt(window, pick(0, kScreenWidth - 1), pick(0, kScreenHeight - 1)) + " mousedown 1 sleep "
                    + seconds(down) + " mouseup 1",
                2, down};
    }

    Action touchHold(const std::string& window)
    {
        int down = pick(900, 1500);
        return {pointAt(window, pick(0, kScreenWidth - 1), pick(0, kScreenHeight - 1)) + " mousedown 1 sleep "
                    + seconds(down) + " mouseup 1",
                2, down};
    }

    // Four steps from one point to another, the finger down all the way.
    Action drag(const std::string& window)
    {
        int x = pick(0, kScreenWidth - 1);
        int y = pick(0, kScreenHeight - 1);
        int toX = pick(0, kScreenWidth - 1);
        int toY = pick(0, kScreenHeight - 1);
        std::string command = pointAt(window, x, y) + " mousedown 1";
        for (int step = 1; step <= 4; ++step)
            command += " sleep 0.080 " + pointAt(window, x + (toX - x) * step / 4, y + (toY - y) * step / 4);
        return {command + " mouseup 1", 2, 4 * 80};
    }

    std::mt19937 random;
    std::vector<std::string> keys;
};

const char* const kSettings[] = {"musicRoot", "playlistRoot", "programRoot", "albumArtRoot", "skin",
                                 "language",  "cpuSpeed",     "cpuSpeedLocked", "softwareVolume",
                                 "nextPlaylistNum", "host", "port", "timeout", "fps"};

// What is wrong with the settings file, "" when every setting is there.
std::string missingSettings(const std::string& file)
{
    std::set<std::string> keys;
    for (const auto& line : keyValueLines(file))
        keys.insert(line.first);
    std::string missing;
    for (const char* setting : kSettings)
        if (!keys.count(setting))
            missing += std::string(" ") + setting;
    return missing;
}

bool isNumberIn(const std::string& text, int low, int high)
{
    if (text.empty() || text.find_first_not_of("-0123456789") != std::string::npos)
        return false;
    int number = std::atoi(text.c_str());
    return number >= low && number <= high;
}

// The three lines "mode=", "vol=" (a step of 0 to 20) and "playing=" (0 or 1).
bool wholeStateFile(const std::string& text)
{
    std::istringstream input(text);
    std::string mode, volume, playing, more;
    bool threeLines = std::getline(input, mode) && std::getline(input, volume) && std::getline(input, playing)
        && !std::getline(input, more) && text.back() == '\n';
    return threeLines && mode.compare(0, 5, "mode=") == 0 && isNumberIn(mode.substr(5), -1000000, 1000000)
        && volume.compare(0, 4, "vol=") == 0 && isNumberIn(volume.substr(4), 0, 20)
        && (playing == "playing=0" || playing == "playing=1");
}

std::string integrityOf(const std::string& file)
{
    sqlite3* db = nullptr;
    std::string result = "cannot open";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        result.clear();
        sqlite3_exec(
            db, "PRAGMA integrity_check",
            [](void* text, int, char** values, char**) {
                *static_cast<std::string*>(text) += values[0] ? values[0] : "(null)";
                return 0;
            },
            &result, nullptr);
    }
    sqlite3_close(db);
    return result;
}

// The run directory, its daemon (started through the layout's mpd/mpd and
// stopped by the PID in its pid file) and the program's successive runs.
class RandomRun {
public:
    explicit RandomRun(const std::string& dir) : dir(dir), port(freeLoopbackPort())
    {
        if (!layOutRunDir(dir, port, generatedLibrary(kLibrarySongs)))
            throw std::runtime_error("layout failed");
        settings = readFile(dir + "/tarvu.conf");
        daemonConfig = readFile(dir + "/mpd.conf");
        writeFile(dir + "/.tarvState", "mode=0\nvol=10\nplaying=1\n");
    }

    ~RandomRun()
    {
        program.reset();
        stopDaemon();
    }

    // Starts the daemon and waits for its first scan; false when it does not come up.
    bool startDaemon()
    {
        std::string command = "cd '" + dir + "' && mpd/mpd --no-create-db mpd.conf >>daemon-start.txt 2>&1";
        if (std::system(command.c_str()) != 0)
            return false;
        DaemonView view(port);
        auto scanned = view.waitFor([](const DaemonView::State& s) { return s.updatingDb == 0; }, 20000);
        return scanned.updatingDb == 0;
    }

    // A library in the song database and the whole library in the queue, playing.
    void fillDbAndQueue()
    {
        SongDb songDb("127.0.0.1", port, 10, dir + "/songdb");
        songDb.update();
        DaemonView view(port);
        view.send([](MpdConnection* conn) { reqClear(conn); });
        view.send([](MpdConnection* conn) { reqAdd(conn, "/"); });
        view.send([](MpdConnection* conn) { reqRepeat(conn, 1); });
        view.send([](MpdConnection* conn) { reqPlay(conn, 0); });
    }

    pid_t daemonPid() const
    {
        std::string text = readFile(dir + "/.pid");
        return text.empty() ? -1 : static_cast<pid_t>(std::atol(text.c_str()));
    }

    bool daemonAlive() const
    {
        pid_t pid = daemonPid();
        return pid > 0 && kill(pid, 0) == 0;
    }

    // A daemon told "kill" takes about a second to go: wait a little for that.
    bool daemonStays() const
    {
        for (int wait = 0; wait < 25 && daemonAlive(); ++wait)
            sleepMs(100);
        return daemonAlive();
    }

    void stopDaemon()
    {
        pid_t pid = daemonPid();
        if (pid <= 0 || kill(pid, 0) != 0)
            return;
        kill(pid, SIGTERM);
        for (int wait = 0; wait < 100 && kill(pid, 0) == 0; ++wait)
            sleepMs(100);
    }

    void restoreFiles() const
    {
        writeFile(dir + "/tarvu.conf", settings);
        writeFile(dir + "/mpd.conf", daemonConfig);
    }

    std::string outputFile() const { return dir + "/output-" + std::to_string(starts) + ".txt"; }
    std::string output() const { return readFile(outputFile()); }

    // Starts the program and waits for its window; the window's id, "" when
    // it did not come up.
    std::string startProgram(const VirtualDisplay& display)
    {
        ++starts;
        ChildProcess::Options options;
        options.dir = dir;
        options.setEnv = {"DISPLAY=" + display.name};
        options.unsetEnv = {"SDL_VIDEODRIVER"};
        options.outputFile = outputFile();
        program.reset(new ChildProcess({std::string(TARVU_BINARY_DIR) + "/tarvu"}, options));
        auto deadline = Clock::now() + std::chrono::seconds(30);
        while (Clock::now() < deadline && output().find("away we go") == std::string::npos) {
            if (program->wait(0) != -1)
                return "";
            sleepMs(50);
        }
        std::string window;
        while (Clock::now() < deadline && window.empty()) {
            window = display.xdotoolOutput("search --class tarvu");
            window = window.substr(0, window.find('\n'));
            sleepMs(50);
        }
        if (window.empty() || display.xdotool("windowfocus --sync " + window) != 0)
            return "";
        return window;
    }

    // The checks every exit must pass; "" when it passed.
    std::string checkExit(int status) const
    {
        std::string text = output();
        std::string faults;
        if (status != 0)
            faults += "exit status " + std::to_string(status) + "; ";
        if (text.find("Exited cleanly\n") == std::string::npos)
            faults += "no \"Exited cleanly\"; ";
        if (text.find("Sanitizer") != std::string::npos || text.find("runtime error") != std::string::npos)
            faults += "a sanitizer report; ";
        if (!wholeStateFile(readFile(dir + "/.tarvState")))
            faults += "state file \"" + readFile(dir + "/.tarvState") + "\"; ";
        std::string missing = missingSettings(dir + "/tarvu.conf");
        if (!missing.empty())
            faults += "tarvu.conf lacks" + missing + "; ";
        std::string integrity = integrityOf(dir + "/songdb");
        if (integrity != "ok")
            faults += "songdb: " + integrity + "; ";
        return faults;
    }

    std::string dir;
    int port;
    std::unique_ptr<ChildProcess> program;
    int starts = 0;

private:
    std::string settings;
    std::string daemonConfig;
};

std::string lastLines(const std::vector<std::string>& lines, std::size_t count)
{
    std::string text;
    for (std::size_t i = lines.size() > count ? lines.size() - count : 0; i < lines.size(); ++i)
        text += lines[i] + "\n";
    return text;
}

TEST(RandomInput, EveryExitIsCleanAndLeavesSoundFiles)
{
    const int seconds = envNumber("TARVU_RANDOM_INPUT_SECONDS", 15);
    const unsigned seed = static_cast<unsigned>(envNumber("TARVU_RANDOM_INPUT_SEED", 1907));
    TempRunDir run;
    RandomRun random(run.path);
    ASSERT_TRUE(random.startDaemon()) << readFile(run.path + "/daemon-start.txt");
    random.fillDbAndQueue();
    const std::vector<std::string> keys = boundPcKeys(run.path + "/keys");
    ASSERT_GT(keys.size(), 10u);
    ASSERT_EQ(std::count(keys.begin(), keys.end(), "q"), 0) << "DETACH_CLIENT's key is in the stream";

    VirtualDisplay display(run.path + "/xvfb.txt");
    InputStream stream(seed, keys);
    std::vector<std::string> log;
    auto context = [&] {
        return "seed " + std::to_string(seed) + ", start " + std::to_string(random.starts) + "; last actions:\n"
            + lastLines(log, 12) + "output:\n" + random.output();
    };

    const auto end = Clock::now() + std::chrono::seconds(seconds);
    const auto quiet = end - std::chrono::milliseconds(kQuietMillisBeforeTerm);
    std::string window = random.startProgram(display);
    ASSERT_FALSE(window.empty()) << context();
    int earlyExits = 0;
    while (Clock::now() < quiet) {
        Action action = stream.next(window);
        log.push_back(action.xdotool);
        display.xdotool(action.xdotool);
        sleepMs(stream.pauseAfter(action));

        int status = random.program->wait(0);
        if (status == -1)
            continue;
        // An exit button ended the run early: check it, then start again.
        ++earlyExits;
        std::string faults = random.checkExit(status);
        ASSERT_EQ(faults, "") << context();
        log.push_back("# the program left; restarted");
        random.restoreFiles();
        if (!random.daemonStays()) {
            ASSERT_TRUE(random.startDaemon()) << readFile(run.path + "/daemon-start.txt");
        }
        window = random.startProgram(display);
        ASSERT_FALSE(window.empty()) << context();
    }
    std::this_thread::sleep_until(end);

    kill(random.program->id(), SIGTERM);
    int status = random.program->wait(kExitMillis);
    EXPECT_EQ(random.checkExit(status), "") << context();
    std::printf("seed %u: %zu actions over %d s, %d early exits\n", seed, log.size() - earlyExits, seconds,
                earlyExits);
}

} // namespace
