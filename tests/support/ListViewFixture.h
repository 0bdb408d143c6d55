#pragma once

// A list view's neighbours in a scratch run directory: the settings, the
// keyboard and the playlist cache on one connection (or none). The view
// itself, and whatever else it needs, belong to the test's own fixture.

#include "core/Config.h"
#include "mpdclient/MpdClient.h"
#include "support/ListRows.h"
#include "support/UiTestFixture.h"
#include "ui/Keyboard.h"
#include "views/Playlist.h"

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

    SDL_Rect area;
    MpdConnection* conn = nullptr;
    std::unique_ptr<Keyboard> keyboard;
    std::unique_ptr<Playlist> playlist;
};
