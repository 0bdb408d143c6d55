#pragma once

// A list view's neighbours in a scratch run directory: the settings, the
// keyboard and the playlist cache on one connection (or none). The view
// itself, and whatever else it needs, belong to the test's own fixture.

#include "core/CommandCode.h"
#include "core/Config.h"
#include "mpdclient/MpdClient.h"
#include "support/ListRows.h"
#include "support/UiTestFixture.h"
#include "ui/Keyboard.h"
#include "views/Playlist.h"

#include <SDL_ttf.h>

#include <fstream>
#include <memory>
#include <string>

class ListViewFixture : public uitest::UiTest {
protected:
    static constexpr int kRowHeight = 20;
    static constexpr int kRows = 8;

    // Writes the settings and reads them back; the list area is the skin's.
    void setUpWith(const char* settings)
    {
        UiTest::SetUp();
        std::ofstream("settings.conf") << settings;
        config.reset(new Config("settings.conf"));
        area = uitest::rect(0, 36, 320, 180);
    }

    void TearDown() override
    {
        releaseView();
        if (rowFont != nullptr)
            TTF_CloseFont(rowFont);
        rowFont = nullptr;
        playlist.reset();
        keyboard.reset();
        linkClose(conn);
        conn = nullptr;
        UiTest::TearDown();
    }

    // The view goes before the neighbours it points to.
    virtual void releaseView() = 0;

    void buildNeighbours(MpdConnection* connection)
    {
        conn = connection;
        keyboard.reset(new Keyboard(screen, config.get()));
        playlist.reset(new Playlist(conn, screen, nullptr, nullptr, config.get(), &area, kRowHeight, kRows));
    }

    int rowY(int row) const { return rowMiddleY(area, kRowHeight, row); }

    // Rows as a user sees them: texts in a real font and the cursor band.
    void drawRowsVisibly()
    {
        rowFont = TTF_OpenFont(uitest::kFontPath, 12);
        ASSERT_NE(nullptr, rowFont);
        uitest::writePicture("skins/test/bg_curItem.png", 320, kRowHeight, uitest::Rgb{200, 0, 0});
    }

    // Walks the cursor down the whole list, drawing it on a black screen at
    // every step: the cursor's row is always drawn (the draw takes its
    // text), and nothing ever lands below the list area, where the panes
    // and buttons are that do not draw again for it.
    template <typename View>
    void expectEveryRowInsideTheList(View& view)
    {
        const int listBottom = area.y + area.h;
        const SDL_Rect below = uitest::rect(0, listBottom, screen->w, screen->h - listBottom);
        Scroller& list = view;
        for (int step = 0; step <= list.lastIndex; ++step) {
            clearScreen();
            list.selectedText.clear();
            view.draw(true, 0, false);
            SCOPED_TRACE("cursor " + std::to_string(list.cursor) + " top " + std::to_string(list.top));
            EXPECT_EQ(list.items[list.cursor].first, list.selectedText) << "the cursor's row is drawn";
            EXPECT_FALSE(uitest::anyPixelOtherThan(screen, below, uitest::kBlack)) << "nothing below the list";
            list.processCommand(DOWN);
        }
    }

    TTF_Font* rowFont = nullptr;  // the views' font: null (no texts) unless drawRowsVisibly opened it
    SDL_Rect area;
    MpdConnection* conn = nullptr;
    std::unique_ptr<Keyboard> keyboard;
    std::unique_ptr<Playlist> playlist;
};
