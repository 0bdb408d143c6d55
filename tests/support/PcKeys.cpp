/*
 * Translates a keys file into X key names. readPcBindings splits each value at its commas, decides
 * the kind of each item, drops those that bind nothing and names the keys through xKeyOf;
 * pressKeyFor then searches the result. A button without a PC key becomes an empty string and its
 * binding stays in the list, so callers must test for that.
 */
#include "support/PcKeys.h"

#include "core/Config.h"

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <utility>

namespace {

// Empty parts in the middle are kept, but a separator at the end adds none: "a,,b," gives "a", ""
// and "b".
std::vector<std::string> splitText(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::stringstream stream(text);
    std::string part;
    while (std::getline(stream, part, separator))
        parts.push_back(part);
    return parts;
}

// For these commands a HOLD_ item loses its prefix but is still bound as a press.
bool isNavigation(const std::string& command)
{
    static const std::set<std::string> names = {"RIGHT", "LEFT", "UP", "DOWN", "VOL_UP", "VOL_DOWN"};
    return names.count(command) != 0;
}

} // namespace

std::string xKeyOf(const std::string& button)
{
    static const std::map<std::string, std::string> named = {
        {"Escape", "Escape"}, {"Space", "space"}, {"Up", "Up"},         {"Down", "Down"},
        {"Left", "Left"},     {"Right", "Right"}, {"GAME_B", "Return"}, {"GAME_START", "BackSpace"},
        {"GAME_SELECT", "Tab"},
    };
    static const std::map<char, std::string> punctuation = {
        {'=', "equal"},       {'-', "minus"},     {',', "comma"},       {'.', "period"},
        {'/', "slash"},       {';', "semicolon"}, {'[', "bracketleft"}, {']', "bracketright"},
        {'\'', "apostrophe"}, {'`', "grave"},     {'\\', "backslash"},
    };
    // Whole names go first, because the rule below looks at one character only: "Up" would give
    // nothing there, while "q" and "quit" both give "q".
    auto found = named.find(button);
    if (found != named.end())
        return found->second;
    if (button.empty() || button.compare(0, 5, "GAME_") == 0)
        return "";
    // Any other name is the key of its first character; SDL's symbols are
    // unshifted, so only lower-case letters, digits and the plain
    // punctuation keys give them.
    char first = button[0];
    if ((first >= 'a' && first <= 'z') || (first >= '0' && first <= '9'))
        return std::string(1, first);
    auto mark = punctuation.find(first);
    return mark != punctuation.end() ? mark->second : "";
}

std::vector<PcBinding> readPcBindings(const std::string& keysFile)
{
    std::vector<PcBinding> bindings;
    std::set<std::pair<std::string, PcBinding::Kind>> opened;  // the lists each command has
    std::ifstream input(keysFile);
    Config::readKeyValueLines(input, [&](const std::string& command, const std::string& value) {
        // These two flags last for the rest of the line, while opened lasts for the whole file.
        // With "a,HOLD_b,c" only a binds: b and c are holds, and no hold list is open. With
        // "HOLD_a,b" both bind as holds.
        bool hold = false;
        bool combination = false;
        bool first = true;
        for (std::string item : splitText(value, ',')) {
            if (item.compare(0, 5, "HOLD_") == 0) {
                item.erase(0, 5);
                hold = true;
            }
            combination = combination || item.find('+') != std::string::npos;
            PcBinding binding;
            binding.command = command;
            binding.kind = combination ? PcBinding::Combination
                : hold && !isNavigation(command) ? PcBinding::Hold
                                                  : PcBinding::Press;
            // An item without "+" that follows a combination has that kind too, but only one key.
            std::string::size_type plus = item.find('+');
            binding.keys.push_back(xKeyOf(item.substr(0, plus)));
            if (plus != std::string::npos)
                binding.keys.push_back(xKeyOf(item.substr(plus + 1)));
            // The first item opens its list (a list opened by an earlier
            // line keeps it out); a later item binds only into an open list.
            bool listOpen = opened.count({command, binding.kind}) != 0;
            bool binds = first ? !listOpen : listOpen;
            if (first)
                opened.insert({command, binding.kind});
            if (binds)
                bindings.push_back(binding);
            first = false;
        }
    });
    return bindings;
}

// Reads keys[0] unchecked, so each binding needs at least one entry, as readPcBindings provides.
// Presses with an empty key name are passed over.
std::string pressKeyFor(const std::vector<PcBinding>& bindings, const std::string& command)
{
    for (const PcBinding& binding : bindings)
        if (binding.command == command && binding.kind == PcBinding::Press && !binding.keys[0].empty())
            return binding.keys[0];
    return "";
}
