#include "menus/SettingsFixture.h"

#include "mpdclient/MpdClient.h"
#include "support/FakeMpd.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each line tries one rule of the rewrite. A managed key at the start of a line is dropped, also
// when commented out with "#", and so is an empty line. The indented mixer_type, the audio_output
// block and the line holding just a carriage return are kept, and the last line gains its newline.
const char* const kOldMpdConf =
    "port                \"6601\"\n"
    "\n"
    "mixer_type \"alsa\"\n"
    "  mixer_type \"hardware\"\n"
    "audio_output {\n"
    "\ttype \"null\"\n"
    "}\n"
    "music_directory \"/old/music/\"\n"
    "#db_file \"/old/db\"\n"
    "\r\n"
    "log_level \"default\"";  // no final newline

// The lines that a rewrite appends, in this order, for the fixture's paths. The mixer line is not
// among them because it is written only with software volume on.
const char* const kManagedLines =
    "music_directory     \"/m/\"\n"
    "playlist_directory     \"/l/\"\n"
    "log_file     \"/p/.mpdlog\"\n"
    "error_file     \"/p/.mpderror\"\n"
    "db_file     \"/p/db\"\n"
    "pid_file     \"/p/.pid\"\n"
    "state_file     \"/p/.mpdstate\"\n";

const char* const kStatusPlaying = "state: play\nOK\n";
const char* const kStatusPaused = "state: pause\nOK\n";
const char* const kStatusStopped = "state: stop\nOK\n";

class SaveTest : public SettingsTest {
protected:
    // Saves with the cursor row's choice moved by `step` entries first.
    std::string saveWith(int row, int step)
    {
        // With a step of 0 the choices stay as they are, which suits path rows whose text the test
        // has already set.
        view->cursor = row;
        for (int i = 0; i < step; ++i)
            command(RIGHT);
        return save();
    }
};

}  // namespace

TEST_F(SaveTest, StoresTheNineChoicesWithPathsEndingInASlash)
{
    writeFile("languages/de", "LANG_SAVE=Speichern\n");
    writeSkin("red", "sk_main_itemColor=1,2,3\n");
    settings["playlistRoot"] = "";
    loadStore();
    makeView();
    view->chosenOptions[0] = &view->optionLists[0][7];  // 100
    view->chosenOptions[2] = &view->optionLists[2][view->optionLists[2][0] == "de" ? 0 : 1];
    view->chosenOptions[3] = &view->optionLists[3][view->optionLists[3][0] == "red" ? 0 : 1];
    view->chosenOptions[4] = &view->optionLists[4][0];  // off
    *view->chosenOptions[6] = "/mnt/sd/music";
    *view->chosenOptions[8] = "";
    save();

    const std::string saved = readFile("tarvu.conf");
    EXPECT_EQ(saved,
              "albumArtRoot=/\n"
              "cpuSpeed=100\n"
              "cpuSpeedLocked=100\n"
              "language=de\n"
              "musicRoot=/mnt/sd/music/\n"
              "playlistRoot=Undefined/\n"
              "port=6601\n"
              "programRoot=/p/\n"
              "skin=red\n"
              "softwareVolume=off\n");
    // The view shows the stored form, and the reload took effect.
    EXPECT_EQ(chosen(6), "/mnt/sd/music/");
    EXPECT_EQ(store->getItem("LANG_SAVE"), "Speichern");
    EXPECT_EQ(store->getItem("sk_main_itemColor"), "1,2,3");
    EXPECT_EQ(store->getItem("realSkin"), "red");
}

TEST_F(SaveTest, TheSkinInUseIsSavedByItsOwnNameNotItsResourceDirectory)
{
    writeSkin("plain", "sk_resource_dir=blue\n");
    settings["skin"] = "plain";
    loadStore();
    makeView();
    EXPECT_EQ(chosen(3), "plain");
    save();
    EXPECT_NE(readFile("tarvu.conf").find("skin=plain\n"), std::string::npos);
    EXPECT_EQ(store->getItem("skin"), "blue");
}

TEST_F(SaveTest, RewritesMpdConfKeepingTheDaemonsOwnLines)
{
    writeFile("mpd.conf", kOldMpdConf);
    makeView();
    saveWith(4, 1);  // software volume on -> off
    // With software volume off no mixer line is written, and the old unindented one is gone as
    // well.
    EXPECT_EQ(readFile("mpd.conf"),
              std::string("port                \"6601\"\n"
                          "  mixer_type \"hardware\"\n"
                          "audio_output {\n"
                          "\ttype \"null\"\n"
                          "}\n"
                          "\r\n"
                          "log_level \"default\"\n")
                  + kManagedLines);
    EXPECT_FALSE(fileExists("newmpd.conf"));

    saveWith(4, 1);  // back on: one mixer line, first of the managed ones
    std::string text = readFile("mpd.conf");
    EXPECT_NE(text.find("log_level \"default\"\nmixer_type\t\t\"software\"\n" + std::string(kManagedLines)),
              std::string::npos)
        << text;
    // The first and the last match being the same proves there is one such line. The tab keeps the
    // daemon's indented mixer_type, which has a space there, out of the search.
    EXPECT_EQ(text.find("mixer_type\t"), text.rfind("mixer_type\t"));
}

TEST_F(SaveTest, RewritesMpdConfOnlyWhenADaemonSettingChanged)
{
    struct Case {
        const char* what;
        int row;
        int step;
        const char* typed;  // for a path row
        bool rewrites;
    } cases[] = {
        {"nothing", 0, 0, nullptr, false},
        {"clock", 0, 1, nullptr, false},
        {"clock when locked", 1, 1, nullptr, false},
        {"album art path", 8, 0, "/art", false},
        {"software volume", 4, 1, nullptr, true},
        {"program path", 5, 0, "/q/", true},
        {"music path without its slash", 6, 0, "/n", true},
        {"playlist path", 7, 0, "/k/", true},
    };
    for (const Case& c : cases) {
        // A rewrite would add the managed lines, so the one-line file staying as it is shows that
        // none took place.
        writeFile("mpd.conf", "port \"1\"\n");
        makeView();
        if (c.typed)
            *view->chosenOptions[c.row] = c.typed;
        saveWith(c.row, c.step);
        EXPECT_EQ(readFile("mpd.conf") != "port \"1\"\n", c.rewrites) << c.what;
        store.reset();
        loadStore();  // the settings as the fixture wrote them
    }
}

TEST_F(SaveTest, AStoredPathWithoutItsSlashCountsAsAChange)
{
    // The choice is not touched: the stored "/m" differs from the "/m/" that saving produces, and
    // this alone causes the rewrite.
    settings["musicRoot"] = "/m";
    loadStore();
    makeView();
    save();
    // No old file: only the managed lines.
    EXPECT_EQ(readFile("mpd.conf"), "mixer_type\t\t\"software\"\n" + std::string(kManagedLines));
}

TEST_F(SaveTest, QuotesAndBackslashesInPathsAreEscaped)
{
    makeView();
    *view->chosenOptions[6] = "/x/no\"pe\\y/";
    save();
    // In the file the path reads /x/no\"pe\\y/, with a backslash before the quote and before the
    // backslash itself.
    EXPECT_NE(readFile("mpd.conf").find("music_directory     \"/x/no\\\"pe\\\\y/\"\n"), std::string::npos)
        << readFile("mpd.conf");
}

TEST_F(SaveTest, AFailedRewriteLeavesTheOldFileAndSaysWhy)
{
    makeView();
    // An old file that cannot be read whole is kept.
    mkdir("mpd.conf", 0755);
    std::string output = saveWith(4, 1);
    EXPECT_NE(output.find("Unable to read mpd.conf"), std::string::npos) << output;
    EXPECT_FALSE(fileExists("newmpd.conf"));
    rmdir("mpd.conf");

    // A new file that cannot be written leaves nothing behind. The volume
    // stayed stored as it was, so the same choice is tried again.
    writeFile("mpd.conf", kOldMpdConf);
    ASSERT_EQ(symlink("/dev/full", "newmpd.conf"), 0);
    output = save();
    EXPECT_NE(output.find("Unable to write newmpd.conf"), std::string::npos) << output;
    EXPECT_EQ(readFile("mpd.conf"), kOldMpdConf);
    struct stat info;
    EXPECT_NE(lstat("newmpd.conf", &info), 0);

    // A new file that cannot be created.
    mkdir("newmpd.conf", 0755);
    output = save();
    EXPECT_NE(output.find("Unable to write newmpd.conf"), std::string::npos) << output;
    EXPECT_EQ(readFile("mpd.conf"), kOldMpdConf);
}

// When "mpd.conf" stays as it was, so do the settings it carries in
// "tarvu.conf": else the next Save would see no change and never write it.
TEST_F(SaveTest, AFailedRewriteKeepsTheDaemonSettingsStoredAsBefore)
{
    struct Case {
        const char* what;
        const char* blocked;  // a directory in place of this file
    } cases[] = {
        {"the new file cannot be written", "newmpd.conf"},
        {"the old file cannot be read", "mpd.conf"},
    };
    for (const Case& c : cases) {
        if (std::string(c.blocked) != "mpd.conf")
            writeFile("mpd.conf", kOldMpdConf);
        mkdir(c.blocked, 0755);
        makeView();
        view->cursor = 1;
        command(RIGHT);  // the clock when locked: 100 -> 105
        *view->chosenOptions[6] = "/n";
        saveWith(4, 1);  // software volume on -> off
        std::string saved = readFile("tarvu.conf");
        for (const char* line : {"softwareVolume=on\n", "musicRoot=/m/\n", "cpuSpeedLocked=105\n"})
            EXPECT_NE(saved.find(line), std::string::npos) << c.what << ": " << line << saved;
        // The view keeps the choices, as after Cancel.
        EXPECT_EQ(chosen(4), "off") << c.what;
        EXPECT_EQ(chosen(6), "/n/") << c.what;

        // Once the file can be written, the next Save writes both.
        rmdir(c.blocked);
        save();
        saved = readFile("tarvu.conf");
        EXPECT_NE(saved.find("softwareVolume=off\n"), std::string::npos) << c.what << ": " << saved;
        EXPECT_NE(saved.find("musicRoot=/n/\n"), std::string::npos) << c.what << ": " << saved;
        const std::string written = readFile("mpd.conf");
        EXPECT_EQ(written.find("mixer_type\t"), std::string::npos) << c.what << ": " << written;
        EXPECT_NE(written.find("music_directory     \"/n/\"\n"), std::string::npos) << c.what << ": " << written;
        store.reset();
        loadStore();
        unlink("mpd.conf");
    }
}

// The clock changes at once only with a connection, pausing playback around
// it only when the daemon plays.
TEST_F(SaveTest, ClockChangeAgainstTheDaemon)
{
    struct Case {
        const char* status;
        std::vector<std::string> requests;
    } cases[] = {
        {kStatusPlaying, {"status", "pause \"1\"", "pause \"0\""}},
        {kStatusPaused, {"status"}},
        {kStatusStopped, {"status"}},
    };
    for (const Case& c : cases) {
        // A new fake daemon for each case, so its requests and its status reply belong to that
        // case alone.
        FakeMpd fake;
        fake.reply("status", c.status);
        MpdConnection* conn = linkOpen("127.0.0.1", fake.port(), 2.0f);
        makeView(11, conn);
        std::string output = saveWith(0, 1);  // 200 -> 205
        EXPECT_EQ(fake.requests(), c.requests) << c.status;
        EXPECT_NE(output.find("setting clock to 205\n"), std::string::npos) << output;

        // Forgets the requests of the first save, so the empty list shows that changing the locked
        // clock does not even ask for the status.
        fake.clearRequests();
        output = saveWith(1, 1);  // only the clock when locked
        EXPECT_TRUE(fake.requests().empty());
        EXPECT_EQ(output.find("setting clock"), std::string::npos) << output;
        // The view was given this connection, so it goes before the connection is closed.
        view.reset();
        linkClose(conn);
        store.reset();
        loadStore();
    }

    makeView();  // no connection: the next start sets the clock
    std::string output = saveWith(0, 1);
    EXPECT_EQ(output.find("setting clock"), std::string::npos) << output;
    EXPECT_NE(readFile("tarvu.conf").find("cpuSpeed=205\n"), std::string::npos);
}
