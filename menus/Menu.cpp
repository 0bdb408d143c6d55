/*
 * Lays out three pages of buttons from one table and turns commands and taps into page switches,
 * highlight moves or a button's own command. The first draw reads the skin's sizes and fills the
 * pages; until then processCommand hands commands back untouched. Input and drawing work on
 * currentPage, a copy, so the highlight lives in that copy and in the two stored indexes. A change
 * marks the menu dirty, and the next forced or uncovered draw repaints it.
 */
#include "menus/Menu.h"

#include "core/ChangeFlags.h"
#include "core/CommandCode.h"
#include "core/Config.h"
#include "mpdclient/MpdRecords.h"
#include "ui/SurfaceDraw.h"
#include "ui/TextRender.h"

namespace {

struct PageButton {
    int page;  // SHOW_MENU, SHOW_SETTINGS_PAGE or SHOW_EXIT_PAGE
    const char* name;
    const char* labelKey;
    int command;
};

// A button's place here sets its cell: buildItems counts the entries already on the same page, so
// reordering the rows moves the buttons.
const PageButton pageButtons[] = {
    {SHOW_MENU, "np", "LANG_MENU_NP", SHOW_NOW_PLAYING},
    {SHOW_MENU, "cur_pl", "LANG_MENU_PL", SHOW_PLAYLIST},
    {SHOW_MENU, "lib", "LANG_MENU_LIB", SHOW_LIBRARY},
    {SHOW_MENU, "pls", "LANG_MENU_PLS", SHOW_PLAYLISTS},
    {SHOW_MENU, "bkmrks", "LANG_MENU_BKMRKS", SHOW_BOOKMARKS},
    {SHOW_MENU, "settings", "LANG_MENU_SET", SHOW_SETTINGS_PAGE},
    {SHOW_MENU, "exit", "LANG_MENU_EXIT", SHOW_EXIT_PAGE},
    {SHOW_SETTINGS_PAGE, "main", "LANG_MENU_MAIN", SHOW_MENU},
    {SHOW_SETTINGS_PAGE, "update", "LANG_MENU_UPDATE", UPDATE_DB},
    {SHOW_SETTINGS_PAGE, "options", "LANG_MENU_OPTIONS", SHOW_OPTIONS},
    {SHOW_EXIT_PAGE, "main", "LANG_MENU_MAIN", SHOW_MENU},
    {SHOW_EXIT_PAGE, "detach", "LANG_MENU_DETACH", DETACH_CLIENT},
    {SHOW_EXIT_PAGE, "exit", "LANG_MENU_EXIT", EXIT_AND_KILL},
};

// Fixes the grid's split only; the jumps of UP and DOWN use the skin's numPerRow instead.
constexpr int kMainFirstRowCount = 4;

bool isPageCommand(int command)
{
    return command == SHOW_MENU || command == SHOW_SETTINGS_PAGE || command == SHOW_EXIT_PAGE;
}

} // namespace

Menu::Menu(MpdConnection*, SDL_Surface* screen, SDL_Surface* bg, TTF_Font*, SDL_Rect* rect, Config* config,
           int, int, SongDb*, Keyboard*, Playlist*)
    : onSubPage(0),
      mainSelection(0),
      subPageSelection(0),
      numPerRow(0),
      rowHeight(0),
      colWidth(0),
      leftMargin(0),
      settingsLeftMargin(0),
      exitLeftMargin(0),
      twoRowTop(0),
      settingsTop(0),
      exitTop(0),
      font(nullptr),
      screen(screen),
      rectCopy(rect ? *rect : makeRect(0, 0, 0, 0)),
      rect(rect),
      config(config),
      dirty(false),
      playerState(0),
      bg(bg),
      initialised(false)
{
}

Menu::~Menu()
{
    // The buttons share the font; they go first.
    mainPage.clear();
    settingsPage.clear();
    exitPage.clear();
    currentPage.clear();
    if (font)
        TTF_CloseFont(font);
}

void Menu::init()
{
    numPerRow = config->getItemAsNum("sk_menu_numPerRow");
    rowHeight = config->getItemAsNum("sk_menu_rowHeight");
    colWidth = config->getItemAsNum("sk_menu_colWidth");
    const int width = config->getItemAsNum("sk_main_width");
    const int height = config->getItemAsNum("sk_main_height");
    // Centres in whole pixels: with a height of 240 and a rowHeight of 70 a single row starts at
    // 85, the main page's pair at 50.
    settingsTop = exitTop = (height - rowHeight) / 2;
    twoRowTop = (height - 2 * rowHeight) / 2;
    // Centres three columns, the length of the second main row and of either sub page: 320 wide
    // with 90 a column leaves 25.
    leftMargin = settingsLeftMargin = exitLeftMargin = (width - 3 * colWidth) / 2;
    buildItems(SHOW_MENU);
    initialised = true;
}

void Menu::buildItems(int firstPage)
{
    // A font that does not open leaves the buttons without captions.
    font = openFont(config->getItem("sk_font_menu"), config->getItemAsNum("sk_font_menu_size"));
    for (const PageButton& entry : pageButtons) {
        std::vector<MenuButton>& page = entry.page == SHOW_MENU ? mainPage
            : entry.page == SHOW_SETTINGS_PAGE                  ? settingsPage
                                                                : exitPage;
        // The size before the push is the button's index: "settings" gets 5 and so the second cell
        // of the second row.
        const int k = static_cast<int>(page.size());
        int x = 0;
        int y = 0;
        if (entry.page == SHOW_MENU && k < kMainFirstRowCount) {
            x = k * colWidth;
            y = twoRowTop;
        } else if (entry.page == SHOW_MENU) {
            x = leftMargin + (k - kMainFirstRowCount) * colWidth;
            y = twoRowTop + rowHeight;
        } else if (entry.page == SHOW_SETTINGS_PAGE) {
            x = settingsLeftMargin + k * colWidth;
            y = settingsTop;
        } else {
            x = exitLeftMargin + k * colWidth;
            y = exitTop;
        }
        MenuButton button(config->getItem(entry.labelKey), entry.name, font);
        button.init(config, rectCopy.x + x, rectCopy.y + y, entry.command, colWidth, rowHeight);
        page.push_back(button);
    }
    showPage(firstPage);
}

void Menu::showPage(int page)
{
    if (!isPageCommand(page))
        return;
    onSubPage = page == SHOW_MENU ? 0 : 1;
    // Copying a page drops the old copy's highlight, so the remembered button has to be marked
    // again.
    currentPage = page == SHOW_MENU ? mainPage : page == SHOW_SETTINGS_PAGE ? settingsPage : exitPage;
    const int at = selection();
    if (at >= 0 && at < static_cast<int>(currentPage.size()))
        currentPage[at].selected = true;
}

int& Menu::selection()
{
    // A reference, so that moveSelection's assignment lands in the index of the page on show;
    // onSubPage must be set before the call.
    return onSubPage ? subPageSelection : mainSelection;
}

void Menu::moveSelection(int to)
{
    int& at = selection();
    const int count = static_cast<int>(currentPage.size());
    if (at >= 0 && at < count)
        currentPage[at].selected = false;
    // This overwrites the stored index itself, so the old button had to be unmarked first.
    at = to;
    if (at >= 0 && at < count)
        currentPage[at].selected = true;
    dirty = true;
}

int Menu::processCommand(int command, int xy[2])
{
    // Before the first draw there are no buttons.
    if (command <= 0 || !initialised)
        return command;
    int result = command;
    // A button that answers with something other than the command was chosen; the first such
    // answer wins.
    for (std::size_t i = 0; i < currentPage.size(); ++i) {
        const int answer = currentPage[i].processCommand(command, xy);
        if (answer == command)
            continue;
        result = answer;
        // The highlight must move while currentPage is still the tapped page; the page switch
        // comes last.
        if (command == TOUCH_TAP)
            moveSelection(static_cast<int>(i));
        break;
    }

    const int at = selection();
    const int count = static_cast<int>(currentPage.size());
    switch (command) {
    case UP:
        // With numPerRow 4, UP takes 5 to 0 and leaves 2 alone.
        moveSelection(at >= numPerRow ? 0 : at);
        break;
    case DOWN:
        // With numPerRow 4, DOWN takes 2 to 4 on the main page; the three buttons of a sub page
        // are too few to jump.
        moveSelection(at < numPerRow && count > numPerRow ? numPerRow : at);
        break;
    case LEFT:
        // LEFT and RIGHT treat the page as one line, from 3 on to 4 across the rows, and stop at
        // its ends.
        moveSelection(at > 0 ? at - 1 : at);
        break;
    case RIGHT:
        moveSelection(at + 1 < count ? at + 1 : at);
        break;
    default:
        break;
    }

    // A page command that no button changed also lands here, so a page can be opened without a
    // button.
    if (isPageCommand(result)) {
        showPage(result);
        dirty = true;
    }
    return result;
}

bool Menu::draw(bool force, int /*frameTime*/, bool covered)
{
    if (!initialised)
        init();
    // A change made while covered stays dirty and is drawn once the cover is gone.
    if (!force && (covered || !dirty))
        return false;
    if (rect)
        restoreArea(bg, screen, *rect);
    for (MenuButton& button : currentPage)
        button.draw(screen, bg, true);
    dirty = false;
    return true;
}

void Menu::updateStatus(int changed, MpdStatus* status)
{
    if ((changed & StateChanged) && status) {
        dirty = true;
        playerState = status->state;
    }
}
