#pragma once

#include <SDL_types.h>

#include <functional>
#include <istream>
#include <map>
#include <string>

// The program's one key/value store: "tarvu.conf", then the skin's
// "skin.conf", then the language file; the first occurrence of a key wins.
// Also reads a single file of the same line format (the state file, "keys").
class Config {
public:
    // Loads the whole store with init(); lets its std::runtime_error pass.
    Config();
    // Reads just that one file; throws when it cannot be opened.
    explicit Config(const std::string& fileName);

    // (Re)loads the store from the three files, starting from an empty map.
    void init();

    std::string getItem(const std::string& key) const;
    int getItemAsNum(const std::string& key) const;
    float getItemAsFloat(const std::string& key) const;
    bool getItemAsBool(const std::string& key) const;
    // "r,g,b" into the three components; absent key: components unchanged.
    void getItemAsColor(const std::string& key, Uint8& r, Uint8& g, Uint8& b) const;
    void setItem(const std::string& key, const std::string& value);

    // True when musicRoot, playlistRoot and programRoot all exist.
    bool verifyPaths() const;
    // Rewrites "tarvu.conf" from the settings in the map, atomically. When
    // it cannot be written the old file stays whole, the file and the reason
    // are printed, the store goes back to what it held when the file was last
    // read or written (so no unsaved change is written by a later save), and
    // false is returned.
    bool saveConfigFile();
    void loadLanguage(const std::string& name);

    // The line rules every key=value file shares: split at the first "="
    // (a line without one is both key and value), both sides trimmed of
    // blanks, tabs, newlines and carriage returns.
    static void splitLine(const std::string& line, std::string& key, std::string& value);
    // Every line of a key=value file, empty lines and "#" comments skipped,
    // split by splitLine and handed to `take` in order.
    static void readKeyValueLines(std::istream& input,
                                  const std::function<void(const std::string&, const std::string&)>& take);
    // The same, with each line's number (from 1) and its text as read.
    using NumberedLineTaker = std::function<void(
        const std::string& key, const std::string& value, int number, const std::string& line)>;
    static void readNumberedKeyValueLines(std::istream& input, const NumberedLineTaker& take);
    static void trim(std::string& text);

private:
    // Reads key=value lines with the settings line rules into the map.
    void readLines(std::istream& input);

    // Keeps what the store holds now as the settings file's contents.
    void markSaved();

    std::map<std::string, std::string> items;
    // `skin` still holds the skin's "sk_resource_dir", not the user's skin.
    bool skinIsResourceDir = false;
    // The store as the files last read or written give it, for a failed save.
    std::map<std::string, std::string> savedItems;
    bool savedSkinIsResourceDir = false;
};

// The first byte offset of `line` that is not valid UTF-8 (malformed,
// overlong, surrogate, above U+10FFFF, U+FFFE or U+FFFF), or line.size().
std::string::size_type firstInvalidUtf8(const std::string& line);
