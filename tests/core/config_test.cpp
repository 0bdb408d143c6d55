// The settings store: line rules, typed getters, the three files of a load,
// the save and the language file's checks.
#include "core/Config.h"

#include "support/CoreTestDirs.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// One line rule: the text is written to a file, loaded through the single-file constructor and
// asked for one key.
struct LineCase {
    const char* text;  // file contents
    const char* key;
    // getItem gives "" for an absent key too, so a row expecting "" cannot tell an absent key from
    // an empty value.
    const char* expected;  // value of key, "" for absent
};

class ConfigLineRules : public ::testing::TestWithParam<LineCase> {};

TEST_P(ConfigLineRules, GiveTheValueOfTheKey)
{
    TempRunDir dir;
    writeFile("single", GetParam().text);
    Config single("single");
    EXPECT_EQ(single.getItem(GetParam().key), GetParam().expected) << GetParam().text;
}

// The split is at the first equals sign and both sides are trimmed, so "a = b = c" gives key "a"
// and value "b = c". A line without an equals sign becomes its own key and value, as "volume"
// shows.
INSTANTIATE_TEST_SUITE_P(
    Table, ConfigLineRules,
    ::testing::Values(LineCase{"a = b = c\n", "a", "b = c"},
                      LineCase{"  #x=1\n", "#x", "1"},      // not a comment: the first byte is a blank
                      LineCase{"#x=1\n", "#x", ""},          // a comment
                      LineCase{"volume\n", "volume", "volume"},
                      LineCase{"key=1\nkey=2\n", "key", "1"},  // the first occurrence wins
                      LineCase{"\t key \t=\t v al \t\n", "key", "v al"},
                      LineCase{"x=15\r\n", "x", "15"},       // Windows line ends: the carriage return goes
                      LineCase{"first=1\nlast=2", "last", "2"},  // no final newline
                      LineCase{"   \nk=v\n", "", ""},        // blanks only: the empty key
                      LineCase{"\n\nk=v\n", "k", "v"},
                      LineCase{"=lonely\n", "", "lonely"}));

TEST(ConfigSingleFile, MissingFileThrowsWithItsName)
{
    TempRunDir dir;
    try {
        Config missing(".tarvState");
        // Without this the test would pass silently when the constructor does not throw.
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "CONFIG: Unable to open config file: .tarvState");
    }
}

class ConfigGetters : public ::testing::Test {
protected:
    // The store is made here rather than as a plain member because its constructor reads the file,
    // which has to be written first.
    void SetUp() override
    {
        writeFile("values",
                  "num= 42abc\nneg=-7\nword=abc\nfloat=2.5\ncr=15\r\nyes=true\nYes=True\none=1\n"
                  "yesCr=true\r\ncolor=0,128,255\nbig=300,0,0\nshort=10,20\n");
        store = new Config("values");
    }
    void TearDown() override { delete store; }
    TempRunDir dir;
    Config* store = nullptr;
};

// Parsing stops at the first character that is no part of the number, so "42abc" gives 42. A value
// without digits gives 0, the same as an absent key, so callers cannot tell the two apart.
TEST_F(ConfigGetters, ReadNumbersAsFarAsTheyGo)
{
    EXPECT_EQ(store->getItemAsNum("num"), 42);
    EXPECT_EQ(store->getItemAsNum("neg"), -7);
    EXPECT_EQ(store->getItemAsNum("word"), 0);
    EXPECT_EQ(store->getItemAsNum("cr"), 15);
    EXPECT_EQ(store->getItemAsNum("absent"), 0);
    EXPECT_FLOAT_EQ(store->getItemAsFloat("float"), 2.5f);
    EXPECT_FLOAT_EQ(store->getItemAsFloat("absent"), 0.0f);
    EXPECT_EQ(store->getItem("absent"), "");
}

// Just the lower-case word counts: "True" and "1" are false, and so is an absent key. The carriage
// return is gone before the comparison, so "true\r\n" still holds.
TEST_F(ConfigGetters, BoolIsExactlyTrue)
{
    EXPECT_TRUE(store->getItemAsBool("yes"));
    EXPECT_FALSE(store->getItemAsBool("Yes"));
    EXPECT_FALSE(store->getItemAsBool("one"));
    EXPECT_TRUE(store->getItemAsBool("yesCr"));
    EXPECT_FALSE(store->getItemAsBool("absent"));
}

TEST_F(ConfigGetters, ColorsFillTheComponentsPresent)
{
    Uint8 r = 1, g = 2, b = 3;
    store->getItemAsColor("color", r, g, b);
    // The components are compared as ints so that a failure prints numbers; Uint8 would print as
    // characters.
    EXPECT_EQ(std::vector<int>({r, g, b}), std::vector<int>({0, 128, 255}));
    store->getItemAsColor("big", r, g, b);
    // Components are not clamped but wrap to eight bits: 300 - 256 = 44.
    EXPECT_EQ(std::vector<int>({r, g, b}), std::vector<int>({44, 0, 0}));
    // Fresh values make it visible that an absent key leaves the caller's components alone, which
    // lets callers preset a default colour.
    r = 1, g = 2, b = 3;
    store->getItemAsColor("absent", r, g, b);
    EXPECT_EQ(std::vector<int>({r, g, b}), std::vector<int>({1, 2, 3}));
    store->getItemAsColor("short", r, g, b);
    // "10,20" fills just two components; blue keeps the 3 it had before the call.
    EXPECT_EQ(std::vector<int>({r, g, b}), std::vector<int>({10, 20, 3}));
}

// setItem replaces an existing value, unlike a repeated key in a file, where the first occurrence
// stays.
TEST_F(ConfigGetters, SetItemInsertsAndReplaces)
{
    store->setItem("num", "5");
    store->setItem("fresh", "x");
    EXPECT_EQ(store->getItemAsNum("num"), 5);
    EXPECT_EQ(store->getItem("fresh"), "x");
}

TEST(ConfigTrim, RemovesBlanksTabsNewlinesAndCarriageReturns)
{
    std::vector<std::pair<std::string, std::string>> cases = {
        {" \t a b \n", "a b"}, {"", ""}, {" \t\n", ""}, {"\rx\r", "x"}, {"x\r\n", "x"}, {"x", "x"}};
    for (auto& item : cases) {
        // trim works in place, so each case is copied to keep its input unchanged. Blanks inside
        // the text stay, and a text of blanks alone becomes empty.
        std::string text = item.first;
        Config::trim(text);
        EXPECT_EQ(text, item.second);
    }
}

// A run directory with a settings file, one skin and a language.
void writeStore(const std::string& settings, const std::string& skin, const std::string& language)
{
    writeFile("tarvu.conf", settings);
    writeFile("skins/blue/skin.conf", skin);
    writeFile("languages/us-en", language);
}

// Loads the store of writeStore's files, keeping its report off the output.
Config loadStore(const std::string& settings, const std::string& skin, const std::string& language)
{
    // The files have to be in place before the store is constructed, because the default
    // constructor does the whole load.
    writeStore(settings, skin, language);
    testing::internal::CaptureStdout();
    Config store;
    testing::internal::GetCapturedStdout();
    return store;
}

// A key keeps the value from the first file that sets it, in the order settings, skin, language:
// "key" is in all three and stays 1, LANG_A comes from the skin, and LANG_B is left to the
// language file.
TEST(ConfigLoad, SettingsWinOverSkinOverLanguage)
{
    TempRunDir dir;
    Config store = loadStore("skin=blue\nkey=1\n", "key=2\nsk_a=skin\nLANG_A=skin\n", "key=3\nLANG_A=lang\nLANG_B=lang\n");
    EXPECT_EQ(store.getItem("key"), "1");
    EXPECT_EQ(store.getItem("LANG_A"), "skin");
    EXPECT_EQ(store.getItem("LANG_B"), "lang");
    EXPECT_EQ(store.getItem("realSkin"), "blue");
    EXPECT_EQ(store.getItem("skin"), "blue");
}

// After a load realSkin holds the user's choice and skin the directory in use. A realSkin line in
// the settings file does not survive: "stale" is overwritten with blue.
TEST(ConfigLoad, ResourceDirectoryReplacesTheSkin)
{
    TempRunDir dir;
    Config store = loadStore("skin=blue\nrealSkin=stale\n", "sk_resource_dir=base\n", "");
    EXPECT_EQ(store.getItem("skin"), "base");
    EXPECT_EQ(store.getItem("realSkin"), "blue");
}

TEST(ConfigLoad, MissingFilesThrowTheirMessages)
{
    TempRunDir dir;
    try {
        Config store;
        FAIL();
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "CONFIG: Unable to open config file: tarvu.conf");
    }
    // With the settings file present the load gets one step further and fails on the skin file
    // instead.
    writeFile("tarvu.conf", "skin=green\n");
    try {
        Config store;
        FAIL();
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "CONFIG: Unable to open skin config file: green/skin.conf");
    }
}

// The names become parts of paths, so a carriage return left on "blue" would make the load look
// for a directory that does not exist.
TEST(ConfigLoad, WindowsLineEndsNameTheSkinAndLanguageWithoutCarriageReturns)
{
    TempRunDir dir;
    Config store = loadStore("skin=blue\r\nlanguage=us-en\r\nfps=25\r\n", "sk_a=1\r\n", "LANG_A=Play\r\n");
    EXPECT_EQ(store.getItem("realSkin"), "blue");
    EXPECT_EQ(store.getItem("sk_a"), "1");
    EXPECT_EQ(store.getItem("LANG_A"), "Play");
    EXPECT_EQ(store.getItemAsNum("fps"), 25);
}

TEST(ConfigLoad, ASettingsFileWithoutSkinNamesTheMissingSetting)
{
    TempRunDir dir;
    // Three ways to have no skin: an empty file, a line that sets some other key, and a skin key
    // with an empty value, which counts as missing.
    for (const char* settings : {"", "garbage\n", "skin=\n"}) {
        writeFile("tarvu.conf", settings);
        try {
            Config store;
            FAIL() << settings;
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "CONFIG: no \"skin\" setting in config file: tarvu.conf") << settings;
        }
    }
}

// init has to drop what is in memory before it loads: since the first value of a key wins, a kept
// fps=30 would hide the file's 15, and "unsaved" would live on.
TEST(ConfigLoad, InitReloadsFromEmpty)
{
    TempRunDir dir;
    Config store = loadStore("skin=blue\nfps=15\n", "", "");
    store.setItem("fps", "30");
    store.setItem("unsaved", "1");
    testing::internal::CaptureStdout();
    store.init();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(store.getItem("fps"), "15");
    EXPECT_EQ(store.getItem("unsaved"), "");
}

TEST(ConfigPaths, AllThreeMustExist)
{
    TempRunDir dir;
    mkdir("music", 0755);
    mkdir("lists", 0755);
    writeFile("paths", "playlistRoot=lists\nprogramRoot=.\n");
    // The music directory exists here, so it is the absent setting alone that makes the check
    // fail; the last case is the reverse, a setting whose directory is missing.
    EXPECT_FALSE(Config("paths").verifyPaths());  // musicRoot absent
    writeFile("paths", "musicRoot=music\nplaylistRoot=lists\nprogramRoot=.\n");
    EXPECT_TRUE(Config("paths").verifyPaths());
    writeFile("paths", "musicRoot=music\nplaylistRoot=missing\nprogramRoot=.\n");
    EXPECT_FALSE(Config("paths").verifyPaths());
}

class ConfigSave : public ::testing::Test {
protected:
    // Call this once per test: a second call would overwrite the pointer that TearDown deletes.
    // The language text holds three kinds of key that a save must leave out; LANGUAGE_KEY does not
    // start with "LANG_", so that prefix alone would not catch it.
    void load(const std::string& settings, const std::string& skin)
    {
        store = new Config(loadStore(settings, skin, "LANG_X=x\nBIND_Y=y\nLANGUAGE_KEY=dropped\n"));
    }
    void TearDown() override { delete store; }
    TempRunDir dir;
    Config* store = nullptr;
};

TEST_F(ConfigSave, WritesTheSettingsInKeyOrderWithoutSkinOrCaptions)
{
    load("skin=blue\nhost=127.0.0.1\nfps=15\n# comment\ncpuSpeed=200\nalbumArtRoot=/a/\nvolume\n",
         "sk_main_x=0\nskinExtra=1\n");
    store->saveConfigFile();
    // The prefix that keeps a key out is "sk_", so sk_main_x is dropped while skinExtra is saved,
    // though it came from the skin. The comment line is lost, the bare "volume" is written as
    // volume=volume, and realSkin does not appear.
    EXPECT_EQ(readFile("tarvu.conf"),
              "albumArtRoot=/a/\ncpuSpeed=200\nfps=15\nhost=127.0.0.1\nskin=blue\nskinExtra=1\nvolume=volume\n");
    // The save goes through this temporary file, and nothing of it may remain after success.
    EXPECT_FALSE(fileExists("tarvu.conf.tmp"));
}

TEST_F(ConfigSave, KeepsTheUsersSkinOverAResourceDirectory)
{
    load("skin=blue\n", "sk_resource_dir=base\n");
    store->saveConfigFile();
    // In memory skin is "base" by now; writing that would replace the user's choice with the
    // resource directory, so blue has to be written.
    EXPECT_EQ(readFile("tarvu.conf"), "skin=blue\n");
    // A skin chosen in the settings view is saved as chosen.
    store->setItem("skin", "green");
    store->saveConfigFile();
    EXPECT_EQ(readFile("tarvu.conf"), "skin=green\n");
}

TEST_F(ConfigSave, AFailedWriteLeavesTheOldFileWholeAndTheStoreAsSaved)
{
    load("skin=blue\nfps=15\n", "sk_resource_dir=base\n");
    store->setItem("fps", "30");
    store->setItem("skin", "green");
    // A directory of that name makes opening the file for writing fail even for root, which
    // removed write permission would not.
    mkdir("tarvu.conf.tmp", 0755);  // the temporary file cannot be written
    testing::internal::CaptureStdout();
    EXPECT_FALSE(store->saveConfigFile());
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
        "Unable to write tarvu.conf: Is a directory; it is left as it was\n");
    // The old order, skin before fps, shows that the file was not rewritten; a successful save
    // sorts the keys, as the last check shows.
    EXPECT_EQ(readFile("tarvu.conf"), "skin=blue\nfps=15\n");
    // No unsaved choice is left for a later save to write.
    EXPECT_EQ(store->getItem("fps"), "15");
    // The store goes back to its loaded state, in which skin is the resource directory and not the
    // user's "blue".
    EXPECT_EQ(store->getItem("skin"), "base");
    // With the obstacle gone the same store can save again, and it writes fps=15 and skin=blue,
    // not the choices that failed.
    rmdir("tarvu.conf.tmp");
    EXPECT_TRUE(store->saveConfigFile());
    EXPECT_EQ(readFile("tarvu.conf"), "fps=15\nskin=blue\n");
}

struct LanguageCase {
    // A missing file and an empty one are separate cases: both report an empty language file, but
    // just the missing one adds that it could not be opened.
    const char* file;  // nullptr: no file
    const char* output;
};

class ConfigLanguage : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(ConfigLanguage, PrintsItsReport)
{
    TempRunDir dir;
    if (GetParam().file)
        writeFile("languages/xx", GetParam().file);
    // An empty settings file gives a store without a skin or language load, so the captured text
    // comes from loadLanguage alone.
    writeFile("single", "");
    Config store("single");
    testing::internal::CaptureStdout();
    store.loadLanguage("xx");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), GetParam().output);
}

// The part called fine is the bad line's text up to its first invalid sequence. U+10FFFF, the
// highest code point, passes, while U+FFFE and U+FFFF are refused although their bytes are well
// formed. A byte order mark gets a message of its own and does not count as invalid.
INSTANTIATE_TEST_SUITE_P(
    Table, ConfigLanguage,
    ::testing::Values(
        LanguageCase{nullptr, "lang xx\nCould not open languages/xx\nempty lang file\n"},
        LanguageCase{"", "lang xx\nempty lang file\n"},
        LanguageCase{"LANG_A=Caf\xC3\xA9\nLANG_B=\xF4\x8F\xBF\xBF\n", "lang xx\n"},
        LanguageCase{"\xEF\xBB\xBFLANG_A=a\n",
                     "lang xx\nThere is a byte order mark at the beginning of the file\n"},
        LanguageCase{"LANG_A=a\nLANG_Y=Caf\xE9\n",
                     "lang xx\nInvalid UTF-8 encoding detected at line 2\nThis part is fine: LANG_Y=Caf\n"},
        LanguageCase{"LANG_A=\xEF\xBF\xBE!\n",
                     "lang xx\nInvalid UTF-8 encoding detected at line 1\nThis part is fine: LANG_A=\n"},
        LanguageCase{"LANG_A=x\xEF\xBF\xBF\n",
                     "lang xx\nInvalid UTF-8 encoding detected at line 1\nThis part is fine: LANG_A=x\n"},
        LanguageCase{"LANG_A=\xED\xA0\x80\n",  // a surrogate
                     "lang xx\nInvalid UTF-8 encoding detected at line 1\nThis part is fine: LANG_A=\n"},
        LanguageCase{"LANG_A=\xC0\xAF\n",  // overlong
                     "lang xx\nInvalid UTF-8 encoding detected at line 1\nThis part is fine: LANG_A=\n"}));

TEST(ConfigLanguageKeys, KeepInvalidLinesAndSkipLinesWithoutEquals)
{
    TempRunDir dir;
    // The last line has no newline and must still be read. LANG_Y keeps its invalid byte in the
    // store, since the encoding check reports but does not remove lines.
    writeFile("languages/xx", "#LANG_C=c\nno equals\nLANG_Y=Caf\xE9\nLANG_X=Hello");
    writeFile("single", "LANG_X=settings\n");
    Config store("single");
    testing::internal::CaptureStdout();
    store.loadLanguage("xx");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(store.getItem("#LANG_C"), "c");  // no comment rule in language files
    // In a settings file such a line would become its own key and value; here it is skipped.
    EXPECT_EQ(store.getItem("no equals"), "");
    EXPECT_EQ(store.getItem("LANG_Y"), "Caf\xE9");
    EXPECT_EQ(store.getItem("LANG_X"), "settings");  // loaded keys win
}

} // namespace
