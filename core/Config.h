#pragma once

#include <SDL_types.h>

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
    // Rewrites "tarvu.conf" from the settings in the map, atomically.
    void saveConfigFile() const;
    void loadLanguage(const std::string& name);

    // The line rules every key=value file shares: split at the first "="
    // (a line without one is both key and value), both sides trimmed of
    // blanks, tabs, newlines and carriage returns.
    static void splitLine(const std::string& line, std::string& key, std::string& value);
    static void trim(std::string& text);

private:
    // Reads key=value lines with the settings line rules into the map.
    void readLines(std::istream& input);

    std::map<std::string, std::string> items;
    // `skin` still holds the skin's "sk_resource_dir", not the user's skin.
    bool skinIsResourceDir = false;
};

// The first byte offset of `line` that is not valid UTF-8 (malformed,
// overlong, surrogate, above U+10FFFF, U+FFFE or U+FFFF), or line.size().
std::string::size_type firstInvalidUtf8(const std::string& line);
