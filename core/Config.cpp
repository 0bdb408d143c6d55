/*
 * Loads the program's settings, the chosen skin and the language texts into one key-value map,
 * answers typed lookups from it and writes the user's part back to disk. Loading runs in the order
 * settings, skin, language, and since a key already present is kept, an earlier file wins over a
 * later one. Paths are relative, so the working directory must be the run directory before a load
 * or save. A copy of the map is kept at each load and successful save, and a failed save goes back
 * to it.
 */
#include "core/Config.h"

#include "core/FileReplace.h"
#include "core/Print.h"

#include <utf8.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const settingsFile = "tarvu.conf";
// Written whole and then renamed over the settings file, so a failed save
// never leaves a truncated "tarvu.conf".
const char* const settingsTempFile = "tarvu.conf.tmp";

bool pathExists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

bool startsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// The map does not record which file an entry came from, so the key's prefix alone decides what
// stays out of the settings file. "realSkin" is left out because init() derives it.
bool isSavedKey(const std::string& key)
{
    return !startsWith(key, "sk_") && !startsWith(key, "LANG") && !startsWith(key, "BIND")
        && key != "realSkin";
}

} // namespace

// Returns the offset of the first bad byte, or line.size() when the whole line is good;
// loadLanguage() relies on that. For "ab" followed by EF BF BE the library finds nothing wrong,
// the search finds offset 2, and 2 is returned.
std::string::size_type firstInvalidUtf8(const std::string& line)
{
    auto invalid = utf8::find_invalid(line.begin(), line.end());
    std::string::size_type end = static_cast<std::string::size_type>(invalid - line.begin());
    // The library accepts the two noncharacters U+FFFE and U+FFFF; inside
    // valid UTF-8 their encodings EF BF BE and EF BF BF cannot be part of
    // another character, so a plain search finds them.
    for (const char* nonCharacter : {"\xEF\xBF\xBE", "\xEF\xBF\xBF"}) {
        std::string::size_type at = line.find(nonCharacter);
        if (at != std::string::npos && at < end)
            end = at;
    }
    return end;
}

Config::Config()
{
    init();
}

Config::Config(const std::string& fileName)
{
    std::ifstream input(fileName);
    if (!input)
        throw std::runtime_error("CONFIG: Unable to open config file: " + fileName);
    readLines(input);
    markSaved();
}

// Must run whenever the map matches the disk, because saveConfigFile() restores this copy on
// failure.
void Config::markSaved()
{
    savedItems = items;
    savedSkinIsResourceDir = skinIsResourceDir;
}

// Only the first '=' separates, so "a = b=c" gives key "a" and value "b=c". A line without one
// becomes both key and value.
void Config::splitLine(const std::string& line, std::string& key, std::string& value)
{
    std::string::size_type equals = line.find('=');
    if (equals == std::string::npos) {
        key = line;
        value = line;
    } else {
        key = line.substr(0, equals);
        value = line.substr(equals + 1);
    }
    trim(key);
    trim(value);
}

void Config::trim(std::string& text)
{
    const char* blanks = " \t\n\r"; // "\r": files saved with Windows line ends
    std::string::size_type first = text.find_first_not_of(blanks);
    if (first == std::string::npos) {
        text.clear();
        return;
    }
    std::string::size_type last = text.find_last_not_of(blanks);
    text = text.substr(first, last - first + 1);
}

void Config::readKeyValueLines(std::istream& input,
                               const std::function<void(const std::string&, const std::string&)>& take)
{
    readNumberedKeyValueLines(
        input, [&take](const std::string& key, const std::string& value, int, const std::string&) {
            take(key, value);
        });
}

// Skipped blank and '#' lines still count, so the number passed on is the line's position in the
// file, starting at 1.
void Config::readNumberedKeyValueLines(std::istream& input, const NumberedLineTaker& take)
{
    std::string line;
    for (int number = 1; std::getline(input, line); ++number) {
        if (line.empty() || line[0] == '#')
            continue;
        std::string key;
        std::string value;
        splitLine(line, key, value);
        take(key, value, number, line);
    }
}

// emplace() ignores a key that already exists: the first of two equal keys counts, and a skin
// cannot override a user setting.
void Config::readLines(std::istream& input)
{
    readKeyValueLines(input, [this](const std::string& key, const std::string& value) { items.emplace(key, value); });
}

// A missing settings or skin file throws after the old entries are already cleared, while a
// missing language file is only reported.
void Config::init()
{
    items.clear();
    skinIsResourceDir = false;

    std::ifstream settings(settingsFile);
    if (!settings)
        throw std::runtime_error(std::string("CONFIG: Unable to open config file: ") + settingsFile);
    readLines(settings);

    std::string skinName = getItem("skin");
    // Without it the skin path would be "skins//skin.conf": name what is missing instead.
    if (skinName.empty())
        throw std::runtime_error(std::string("CONFIG: no \"skin\" setting in config file: ") + settingsFile);
    std::ifstream skin("skins/" + skinName + "/skin.conf");
    if (!skin)
        throw std::runtime_error("CONFIG: Unable to open skin config file: " + skinName + "/skin.conf");
    readLines(skin);

    // The chosen name is kept before "skin" may be replaced. With skin=blue and
    // sk_resource_dir=base, "realSkin" is "blue" and "skin" becomes "base". Plain assignment is
    // needed here, as emplace() would leave the old value.
    items["realSkin"] = getItem("skin");
    std::string resourceDir = getItem("sk_resource_dir");
    if (!resourceDir.empty()) {
        items["skin"] = resourceDir;
        skinIsResourceDir = true;
    }

    std::string language = getItem("language");
    loadLanguage(language.empty() ? "us-en" : language);
    markSaved();
}

std::string Config::getItem(const std::string& key) const
{
    auto found = items.find(key);
    return found == items.end() ? std::string() : found->second;
}

// A missing key or text without a leading number gives 0; "12px" gives 12.
int Config::getItemAsNum(const std::string& key) const
{
    return static_cast<int>(std::strtol(getItem(key).c_str(), nullptr, 10));
}

float Config::getItemAsFloat(const std::string& key) const
{
    return static_cast<float>(std::strtod(getItem(key).c_str(), nullptr));
}

bool Config::getItemAsBool(const std::string& key) const
{
    return getItem(key) == "true";
}

// "255,128" sets r and g and leaves b alone; a missing key changes nothing, so callers can preset
// defaults.
void Config::getItemAsColor(const std::string& key, Uint8& r, Uint8& g, Uint8& b) const
{
    auto found = items.find(key);
    if (found == items.end())
        return;
    // Each number present sets its component; a short value leaves the
    // missing components as they were.
    Uint8* components[] = {&r, &g, &b};
    const char* text = found->second.c_str();
    for (Uint8* component : components) {
        char* end = nullptr;
        long number = std::strtol(text, &end, 10);
        if (end == text)
            return;
        *component = static_cast<Uint8>(number);
        if (*end != ',')
            return;
        text = end + 1;
    }
}

// Changes memory only, until saveConfigFile(). Setting "skin" clears the flag, otherwise the save
// would write "realSkin" in place of the new choice.
void Config::setItem(const std::string& key, const std::string& value)
{
    items[key] = value;
    if (key == "skin")
        skinIsResourceDir = false;
}

// An unset path reads as an empty string, for which stat() fails, so all three settings must be
// present and exist.
bool Config::verifyPaths() const
{
    bool music = pathExists(getItem("musicRoot"));
    bool playlists = pathExists(getItem("playlistRoot"));
    bool program = pathExists(getItem("programRoot"));
    return music && playlists && program;
}

// The file is rebuilt from the map, so '#' comment lines in it are not carried over.
bool Config::saveConfigFile()
{
    std::string text;
    for (const auto& item : items) {
        if (!isSavedKey(item.first))
            continue;
        // A skin's resource directory is not the user's choice of skin.
        const std::string& value =
            (item.first == "skin" && skinIsResourceDir) ? getItem("realSkin") : item.second;
        text += item.first + "=" + value + "\n";
    }

    if (!replaceFile(settingsFile, settingsTempFile, text)) {
        printLine(std::string("Unable to write ") + settingsFile + ": " + std::strerror(errno)
            + "; it is left as it was");
        // Drops every change since the last load or save, so memory again agrees with the file
        // left on disk.
        items = savedItems;
        skinIsResourceDir = savedSkinIsResourceDir;
        return false;
    }
    sync();
    markSaved();
    return true;
}

void Config::loadLanguage(const std::string& name)
{
    printLine("lang " + name);
    const std::string path = "languages/" + name;
    std::ifstream input(path);
    if (!input)
        printLine("Could not open " + path);

    std::string line;
    // Reading also fails on a file that did not open, so that case prints both messages and ends
    // here.
    if (!std::getline(input, line)) {
        printLine("empty lang file");
        return;
    }
    if (line.size() > 2 && startsWith(line, "\xEF\xBB\xBF"))
        printLine("There is a byte order mark at the beginning of the file");

    int lineNumber = 1;
    // The first line was already read for the checks above, so the body runs before the next read.
    do {
        std::string::size_type invalid = firstInvalidUtf8(line);
        if (invalid != line.size()) {
            printLine("Invalid UTF-8 encoding detected at line " + std::to_string(lineNumber));
            printLine("This part is fine: " + line.substr(0, invalid));
        }
        // Lines with bad UTF-8 are reported but still stored. Lines without '=' are passed over,
        // as splitLine() would make them entries.
        if (line.find('=') != std::string::npos) {
            std::string key;
            std::string value;
            splitLine(line, key, value);
            items.emplace(key, value);
        }
        ++lineNumber;
    } while (std::getline(input, line));
}
