/*
 * Fills, draws and steers a modal list on top of Scroller's rows and cursor. A filler calls
 * setItems and setRect, after which draw paints the frame, the title and the rows. processCommand
 * handles up, down and taps; a tap on the list moves the cursor first and then gives MENU_SELECT,
 * so the selection methods can read the chosen row straight from the items. While the type is not
 * one of the two known ones, nothing is drawn and commands pass through unchanged.
 */
#include "ui/Popup.h"

#include <algorithm>

#include "core/CommandCode.h"
#include "core/Config.h"
#include "ui/SurfaceDraw.h"
#include "ui/TextRender.h"

namespace {

constexpr int kTitleInset = 5;      // title below the top edge, rows end above the bottom edge

}  // namespace

Popup::Popup(MpdConnection* conn, SDL_Surface* screen, Config* config, SDL_Rect* rect, int skip,
             int numRows, Gp2xHardware* /*gp2x*/, Keyboard* /*keyboard*/)
    : Scroller(conn, screen, nullptr, nullptr, rect, config, skip, numRows),
      borderColor{255, 255, 255, 0},
      backColor{0, 0, 0, 0},
      type(0),
      showGlobalBindings(false)
{
    font = openFont(config->getItem("sk_font_popup"), config->getItemAsNum("sk_font_popup_size"));
    float spacing = config->getItemAsFloat("sk_font_popup_extra_spacing");
    // Written as a negated comparison so that a NaN falls back to 1 as well.
    if (!(spacing > 0.0f))
        spacing = 1.0f;  // an absent spacing would make every row 0 pixels high
    // Without its font the popup keeps the main row height it was given.
    const int rowHeight = font != nullptr ? static_cast<int>(static_cast<float>(TTF_FontLineSkip(font)) * spacing) : skip;
    // setRect divides by skip, so it is kept at 1 or more. A line skip of 17 with spacing 1.25
    // gives 21.25, cut to 21.
    this->skip = std::max(1, rowHeight);

    const SDL_Rect area = rect != nullptr ? *rect : makeRect(0, 0, 0, 0);
    borderRect = makeRect(area.x - 1, area.y - 1, area.w + 2, area.h + 2);
    itemColor = {255, 255, 255, 0};
    curItemColor = {255, 255, 0, 0};
    config->getItemAsColor("sk_popup_backColor", backColor.r, backColor.g, backColor.b);
    config->getItemAsColor("sk_popup_itemColor", itemColor.r, itemColor.g, itemColor.b);
    config->getItemAsColor("sk_popup_curItemColor", curItemColor.r, curItemColor.g, curItemColor.b);
    config->getItemAsColor("sk_popup_borderColor", borderColor.r, borderColor.g, borderColor.b);
    // The table is computed from skip, so it has to come after the font's row height is known.
    makeRowLookup();
}

Popup::~Popup()
{
    // Scroller does not close its font, and this one was opened by the constructor.
    if (font != nullptr)
        TTF_CloseFont(font);
}

void Popup::setItems(const std::vector<std::pair<std::string, int> >& newItems, int newType)
{
    items = newItems;
    cursor = 0;
    // An empty list gives -1, which the wrap-around in Scroller::processCommand relies on.
    lastIndex = static_cast<int>(items.size()) - 1;
    type = newType;
}

void Popup::setRect(const SDL_Rect& r)
{
    const SDL_Rect area = r;  // r may be the very rectangle rect points to
    if (rect != nullptr)
        *rect = area;
    textPos = makeRect(area.x, area.y + kTitleInset, 0, 0);
    rowRect.x = textPos.x;
    rowRect.y = textPos.y;
    borderRect = makeRect(area.x - 1, area.y - 1, area.w + 2, area.h + 2);
    topY = area.y + kTitleInset;
    // Two row heights go to the title: with h 200 and skip 20 this gives 8.
    numRows = (area.h - 2 * skip) / skip;
    makeRowLookup();
}

// Rows start below the title (5 pixels and two row heights) and end 5
// pixels above the bottom edge.
void Popup::makeRowLookup()
{
    // The table is appended to, so without clearing, the entries of the previous rectangle would
    // stay in front and be the ones taps find.
    rowLookup.clear();
    if (rect == nullptr)
        return;
    appendRowTable(rect->y + kTitleInset + 2 * skip, rect->y + rect->h - kTitleInset);
}

void Popup::render()
{
    clipTo(screen, borderRect);
    // The border colour fills the grown rectangle and the back colour then covers all but a
    // one-pixel frame.
    fillArea(screen, borderRect, borderColor);
    if (rect != nullptr)
        fillArea(screen, *rect, backColor);
    SurfacePtr titleText = renderUtf8(font, title, itemColor);
    blitAt(titleText.get(), screen, textPos);
    // Scroller::draw sets both positions back to topY when it ends, so this shift does not add up
    // from draw to draw.
    textPos.y = static_cast<Sint16>(textPos.y + 2 * skip);
    rowRect.y = static_cast<Sint16>(rowRect.y + 2 * skip);
    Scroller::draw(0, false, -1, -1);
}

void Popup::draw()
{
    if (showsRows())
        render();
}

int Popup::processCommand(int command, int xy[2])
{
    if (!showsRows())
        return command;
    switch (command) {
    case TOUCH_TAP: {
        if (xy == nullptr || rect == nullptr)
            return 0;
        const int x = xy[0];
        const int y = xy[1];
        const SDL_Rect& r = *rect;
        if (y <= r.y || y >= r.y + r.h - kTitleInset || x >= r.x + r.w - kTouchStrip)
            return 0;
        // The table holds 0 above the first row, so a tap on the title takes the top row. With the
        // rectangle at y 50 and skip 20 the rows start at 95: a tap at 130 has offset 35 and gives
        // 1, the second row.
        const int row = y >= 0 && y < static_cast<int>(rowLookup.size()) ? rowLookup[y] : 0;
        cursor = top + row;
        if (!cursorOnItem())
            cursor = static_cast<int>(items.size()) - 1;  // an empty row below the list: the last item
        return MENU_SELECT;
    }
    case UP:
    case DOWN:
        Scroller::processCommand(command);
        return 0;
    default:
        return command;
    }
}

bool Popup::cursorOnItem() const { return cursor >= 0 && cursor < static_cast<int>(items.size()); }

int Popup::selectedItemType() const
{
    return showsRows() && cursorOnItem() ? items[cursor].second : -1;
}

// Choosing the toggle row flips showGlobalBindings on each call, so call this once per choice.
int Popup::selectedAction()
{
    switch (selectedItemType()) {
    case ToggleBindingsItem:
        showGlobalBindings = !showGlobalBindings;
        return MENU_HELP;
    case CommandItem:
        // A row without an entry in commands gives 0.
        return cursor < static_cast<int>(commands.size()) ? commands[cursor].first : 0;
    default:
        return 0;
    }
}

std::string Popup::selectedText() const
{
    return showsRows() && cursorOnItem() ? items[cursor].first : std::string();
}
