// The settings view in a scratch run directory: "tarvu.conf", a skin, a
// language, the main font and the keyboard, on the headless screen.
#pragma once

#include "core/CommandCode.h"
#include "core/Config.h"
#include "core/Gp2xHardware.h"
#include "menus/PlayerSettings.h"
#include "support/CoreTestDirs.h"
#include "support/UiTestFixture.h"
#include "ui/Keyboard.h"

#include <map>
#include <memory>
#include <string>

class SettingsTest : public uitest::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        font = TTF_OpenFont(uitest::kFontPath, 12);
        ASSERT_NE(font, nullptr);
        writeSkin("blue", "sk_main_itemColor=200,200,200\nsk_main_curItemColor=255,255,0\n");
        writeFile("languages/us-en", "LANG_SAVE=Save\nLANG_CANCEL=Cancel\nLANG_MENU_OPTIONS=Options\n");
        settings = {{"cpuSpeed", "200"},        {"cpuSpeedLocked", "100"},  {"language", "us-en"},
                    {"skin", "blue"},           {"softwareVolume", "on"},   {"programRoot", "/p/"},
                    {"musicRoot", "/m/"},       {"playlistRoot", "/l/"},    {"albumArtRoot", "/a/"},
                    {"port", "6601"}};
    }

    void TearDown() override
    {
        view.reset();
        keyboard.reset();
        store.reset();
        TTF_CloseFont(font);
        UiTest::TearDown();
    }

    // A skin.conf the program can start with (the settings view offers no
    // other): `lines` first, so that they win, then the screen and the font.
    void writeSkin(const std::string& name, const std::string& lines)
    {
        writeFile("skins/" + name + "/skin.conf", lines + "sk_screen_width=320\nsk_screen_height=240\n"
                      + "sk_font_main=" + uitest::kFontPath + "\nsk_font_main_size=12\n"
                      + "sk_font_main_extra_spacing=1.1\n");
    }

    // Writes "tarvu.conf" from `settings` and loads the whole store.
    void loadStore()
    {
        std::string text;
        for (const auto& setting : settings)
            text += setting.first + "=" + setting.second + "\n";
        writeFile("tarvu.conf", text);
        testing::internal::CaptureStdout();
        store.reset(new Config());
        testing::internal::GetCapturedStdout();
    }

    // The view over the store, built by its first command.
    PlayerSettings& makeView(int numRows = 11, MpdConnection* conn = nullptr)
    {
        if (!store)
            loadStore();
        keyboard.reset(new Keyboard(screen, store.get()));
        view.reset(new PlayerSettings(conn, screen, nullptr, font, &area, store.get(), 15, numRows, &hardware,
                                      keyboard.get()));
        command(NO_COMMAND);
        return *view;
    }

    int command(int code)
    {
        int xy[2] = {0, 0};
        return view->processCommand(code, xy);
    }

    int tap(int x, int y)
    {
        int xy[2] = {x, y};
        return view->processCommand(TOUCH_TAP, xy);
    }

    // The row's chosen text, or "" when it has none.
    std::string chosen(int row) const { return view->chosenOptions[row] ? *view->chosenOptions[row] : ""; }

    // Saves with the output captured.
    std::string save()
    {
        testing::internal::CaptureStdout();
        view->save();
        return testing::internal::GetCapturedStdout();
    }

    std::map<std::string, std::string> settings;
    SDL_Rect area = uitest::rect(0, 36, 320, 180);
    TTF_Font* font = nullptr;
    Gp2xHardware hardware;
    std::unique_ptr<Config> store;
    std::unique_ptr<Keyboard> keyboard;
    std::unique_ptr<PlayerSettings> view;
};
