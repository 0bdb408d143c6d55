// The rows of a list view as its tests read and point at them.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "ui/Scroller.h"

inline std::vector<std::string> rowTexts(const Scroller& list)
{
    std::vector<std::string> texts;
    for (const auto& item : list.items)
        texts.push_back(item.first);
    return texts;
}

// Puts the cursor on the first row with that text, without a draw; false
// when no row has it.
inline bool pointAt(Scroller& list, const std::string& text)
{
    const std::vector<std::string> texts = rowTexts(list);
    const auto found = std::find(texts.begin(), texts.end(), text);
    if (found == texts.end())
        return false;
    list.cursor = static_cast<int>(found - texts.begin());
    return true;
}

// The screen y of a row's middle in a list whose rows start two row
// heights below the top of its area (under its title).
inline int rowMiddleY(const SDL_Rect& area, int rowHeight, int row)
{
    return area.y + 2 * rowHeight + row * rowHeight + rowHeight / 2;
}
