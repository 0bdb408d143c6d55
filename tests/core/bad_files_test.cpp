// The files a user lays out or the program left behind, when they are empty,
// junk, a directory, missing or written with Windows line ends: the whole
// program inside the test either goes on and says what it made of them, or
// ends its start-up with a message naming the file.
#include "support/AppTestRun.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Nothing has no branch of its own in the test: the path is unlinked before this value is looked
// at, so the file simply stays absent.
enum class Put { Text, Directory, Nothing };

struct BadFileCase {
    const char* what;
    const char* file; // in the run directory
    Put put;
    std::string text; // for Put::Text
    // When false, commands and modeAtExit are not used: the test returns as soon as it has checked
    // the result and the message.
    bool startsUp; // false: start-up ends with the message
    // For a failed start-up this is the full text between "Process Exception: " and the newline,
    // so it is written without one; otherwise it may stand anywhere in the captured output.
    std::string message;
    std::vector<CommandCode> commands; // frames after the first (in the bookmarks view)
    int modeAtExit;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BadFileCase; without it a failing case is shown as raw bytes instead of its description.
void PrintTo(const BadFileCase& c, std::ostream* out)
{
    *out << c.what;
}

// Newline is the one control character let through: a carriage return or an escape (0x1B, below
// 0x20) from a bad file makes the answer false, as does a byte from 0x7F up.
bool printable(const std::string& text)
{
    for (unsigned char byte : text) {
        if (byte != '\n' && (byte < 0x20 || byte >= 0x7F))
            return false;
    }
    return true;
}

class BadFiles : public AppRun, public ::testing::WithParamInterface<BadFileCase> { };

TEST_P(BadFiles, GoOnOrEndTheStartUpNamingTheFile)
{
    const BadFileCase& c = GetParam();
    fake.reply("status", kStatusStopped);
    fake.reply("addid \"a/b.flac\"", "Id: 7\nOK\n");
    fake.reply("addid \"gone.flac\"", "ACK [50@0] {addid} No such song\n");
    layOut(0, "mode=4\nvol=10\nplaying=0\n");
    // The layout comes first and the case's file then takes the place of what it wrote. The result
    // is ignored because the path need not exist.
    unlink(c.file);
    if (c.put == Put::Text) {
        writeFile(c.file, c.text);
    } else if (c.put == Put::Directory) {
        // mkdir fails on an existing path, so this also proves that the laid-out file is gone.
        ASSERT_EQ(mkdir(c.file, 0755), 0);
    }

    useFakeClock();
    if (!c.startsUp) {
        testing::internal::CaptureStdout();
        const int result = runApp(app);
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_NE(result, 0);
        EXPECT_NE(output.find("Process Exception: " + c.message + "\n"), std::string::npos) << output;
        return;
    }
    // One capture spans start-up and the command frames, so the message may come from either.
    testing::internal::CaptureStdout();
    ASSERT_EQ(startUp(app), 0);
    runFrame(app);
    // Drops the requests of start-up and the first frame, so that the check below sees just what
    // the commands caused.
    fake.clearRequests();
    for (CommandCode command : c.commands)
        runFrame(app, command);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find(c.message), std::string::npos) << output;
    EXPECT_TRUE(printable(output)) << output;
    // A bookmark that loads must reach the daemon without its carriage returns:
    // "a/b.flac\r\n12\r\n" becomes an addid of a/b.flac and a seek to 12 at position 0.
    if (c.modeAtExit == PlaylistMode) {
        const std::vector<std::string> sent = fake.requests();
        for (const char* line : {"addid \"a/b.flac\"", "seek \"0\" \"12\""})
            EXPECT_NE(std::find(sent.begin(), sent.end(), line), sent.end()) << line;
    }
    runFrame(app, DETACH_CLIENT);
    finish();
    // Volume and playing are the laid-out values; in the case without a state file the same two
    // come from the defaults its message names.
    EXPECT_EQ(readFile(".tarvState"), "mode=" + std::to_string(c.modeAtExit) + "\nvol=10\nplaying=0\n");
}

// The newlines inside make this four lines, the last two of which have empty names between commas.
// It must stay above badFileCases, which copies it during initialisation in order of definition.
const std::string kRandomKeys
    = "\x89PNG\r\n\x1a\n\x01\x02,,\x03\xfe=\x07,\x1b[2J,,\x1b\nNOTHING=" + std::string(60, 'A') + ",,B\n";
const std::string kRandomKeysMessages = "keys line 3 (??,,?\?=?,?[2J,,?): an empty button name, skipped\n"
                                        "keys line 4 (NOTHING="
    + std::string(32, 'A') + "...): an empty button name, skipped\n"
    + "keys binds none of the program's commands: only the touch screen works\n";

// A directory is expected to read differently by file: as keys it is a read error, as skin.conf it
// gives the same message as an empty file, a missing setting.
const BadFileCase badFileCases[] = {
    {"empty keys", "keys", Put::Text, "", true,
        "keys binds none of the program's commands: only the touch screen works\n", {}, BookmarksMode},
    {"keys of random bytes: each bad line named, shown printable and cut", "keys", Put::Text, kRandomKeys, true,
        kRandomKeysMessages, {}, BookmarksMode},
    {"keys that is a directory", "keys", Put::Directory, "", false,
        "CONFIG: Unable to read key config file: keys: Is a directory", {}, 0},
    {"no state file", ".tarvState", Put::Nothing, "", true,
        ".tarvState is missing: starting with the library, volume step 10, not playing\n", {}, BrowserMode},
    {"empty skin.conf", "skins/plain/skin.conf", Put::Text, "", false,
        "CONFIG: skins/plain/skin.conf does not set sk_screen_width", {}, 0},
    {"skin.conf that is a directory", "skins/plain/skin.conf", Put::Directory, "", false,
        "CONFIG: skins/plain/skin.conf does not set sk_screen_width", {}, 0},
    {"bookmark with Windows line ends", "bookmarks/crlf.bkmrk", Put::Text, "a/b.flac\r\n12\r\n", true,
        "a/b.flac    12\n", {DOWN, BOOKMRK_SELECT}, PlaylistMode},
    {"bookmark of a song the daemon does not know", "bookmarks/gone.bkmrk", Put::Text, "gone.flac\n3\n", true,
        "/bookmarks/gone.bkmrk: ACK [50@0] {addid} No such song\n", {DOWN, BOOKMRK_SELECT}, BookmarksMode},
};

INSTANTIATE_TEST_SUITE_P(Table, BadFiles, ::testing::ValuesIn(badFileCases));

} // namespace
