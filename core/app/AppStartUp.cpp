/*
 * Brings the player from nothing to the point where runFrame can take over. startUp launches the
 * daemon, reads the configuration, opens the screen and the daemon link, then builds the fonts,
 * background, views and threads, each stage reading App fields that an earlier one filled. Because
 * of that the order of the calls is part of the contract. A stage fails either by a non-zero
 * return, which startUp passes on, or by throwing. A daemon that did not start is no failure: the
 * steps that talk to it are skipped and the rest is still built.
 */
#include "core/app/App.h"
#include "core/app/FrameSteps.h"

#include "core/Config.h"
#include "core/DaemonLauncher.h"
#include "core/Gp2xHardware.h"
#include "core/KeyBindings.h"
#include "core/Print.h"
#include "core/SessionState.h"
#include "core/SkinCheck.h"
#include "menus/Menu.h"
#include "menus/PlayerSettings.h"
#include "mpdclient/MpdClient.h"
#include "ui/ButtonList.h"
#include "ui/Keyboard.h"
#include "ui/Overlay.h"
#include "ui/Popup.h"
#include "ui/SurfaceDraw.h"
#include "views/AlbumArt.h"
#include "views/ArtBlock.h"
#include "views/ArtLoading.h"
#include "views/Bookmarks.h"
#include "views/Browser.h"
#include "views/DbUpdateBlock.h"
#include "views/FullPlaying.h"
#include "views/NowPlaying.h"
#include "views/PLBrowser.h"
#include "views/Playlist.h"
#include "views/SongDb.h"
#include "views/StatsBar.h"

#include <SDL_image.h>

#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

// Builds the four setting names from one prefix, so "sk_art" reads sk_art_x, sk_art_y,
// sk_art_width and sk_art_height. The casts narrow to SDL's 16-bit fields: x and y may be
// negative, but a width of -1 would become 65535.
SDL_Rect skinRect(const Config& config, const std::string& name)
{
    SDL_Rect rect;
    rect.x = static_cast<Sint16>(config.getItemAsNum(name + "_x"));
    rect.y = static_cast<Sint16>(config.getItemAsNum(name + "_y"));
    rect.w = static_cast<Uint16>(config.getItemAsNum(name + "_width"));
    rect.h = static_cast<Uint16>(config.getItemAsNum(name + "_height"));
    return rect;
}

// Needs app.config, which gives the screen size, and leaves app.screen set when it returns 0. Each
// failure prints its reason and returns 1.
int startSdl(App& app)
{
    // No SDL_INIT_TIMER: the program uses no SDL timers, and SDL 1.2's timer
    // thread wakes every millisecond, which alone costs an idle player over
    // 3% of a core. SDL_Delay and SDL_GetTicks work without it.
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK) < 0) {
        printLine(std::string("Unable to init SDL: ") + SDL_GetError());
        return 1;
    }
    int joysticks = SDL_NumJoysticks();
    printLine(std::to_string(joysticks) + " joysticks were found.");
    // SDL 1.2 sends button events only for joysticks that are open, and frameInput depends on
    // those events. The returned handle is not needed for that, so it is not stored.
    for (int index = 0; index < joysticks; ++index) {
        const char* name = SDL_JoystickName(index);
        printLine(std::string("    ") + (name != nullptr ? name : "(null)"));
        SDL_JoystickOpen(index);  // kept open until SDL_Quit
    }
    if (TTF_Init() == -1) {
        printLine(std::string("Unable to initialize SDL_ttf: ") + SDL_GetError() + " ");
        return 1;
    }
    printLine("set video mode");
    // SDL owns this surface, so it is not to be freed with SDL_FreeSurface. Being double buffered,
    // it shows what was drawn once runFrame calls SDL_Flip.
    app.screen = SDL_SetVideoMode(app.config->getItemAsNum("sk_screen_width"),
                                  app.config->getItemAsNum("sk_screen_height"), 32,
                                  SDL_HWSURFACE | SDL_DOUBLEBUF);
    if (!app.screen) {
        printLine(std::string("Unable to set 320x240 video: ") + SDL_GetError());
        return 1;
    }
    SDL_ShowCursor(0);
    return 0;
}

// Must follow startSdl, as the popup and full-screen rectangles come from the real surface rather
// than from the settings. It must also precede buildObjects, which hands out the addresses of
// these App members.
void readRects(App& app)
{
    const Config& config = *app.config;
    app.mainRect = skinRect(config, "sk_main");
    app.artRect = skinRect(config, "sk_art");
    app.nowPlayingRect = skinRect(config, "sk_nowPlaying");
    app.statsRect = skinRect(config, "sk_stats");
    app.popupRect = popupRectFor(app.screen->w, app.screen->h);
    app.fullScreenRect.x = 0;
    app.fullScreenRect.y = 0;
    app.fullScreenRect.w = static_cast<Uint16>(app.screen->w);
    app.fullScreenRect.h = static_cast<Uint16>(app.screen->h);
}

// A playing daemon is paused while the objects are built; the first frame
// resumes it.
void pauseDaemonForStartUp(App& app)
{
    // The state is noted before the pause goes out, since frameFinish decides from it whether to
    // resume. With no status it stays 0, the value frameFinish also writes once it has used it.
    MpdStatus* status = requestStatus(app.conn());
    app.initialPlayState = status ? status->state : 0;
    statusFree(status);
    if (app.initialPlayState == PlayStatePlay) {
        sendAndFinish(app.conn(), reqPause, 1);
    }
}

// Each line feeds the next: the row height is taken from the open font, and the number of rows
// from that height and mainRect.h. So readRects has to run first.
void openMainFontAndRows(App& app)
{
    app.mainFont = openMainFont(*app.config);
    app.rowHeight = mainRowHeight(app.mainFont, *app.config);
    app.rows = rowsFor(app.mainRect.h, app.rowHeight);
}

void loadBackground(App& app)
{
    std::string path = "skins/" + app.config->getItem("skin") + "/bg.png";
    // release() gives up the smart pointer's ownership, so from here the picture is freed by hand
    // below.
    SDL_Surface* picture = widenGreyAlpha(SurfacePtr(IMG_Load(path.c_str()))).release();
    if (!picture) {
        printLine(std::string("Unable to load skin image: ") + SDL_GetError());
        // Go on with a black background of the screen's size.
        SDL_PixelFormat* format = app.screen->format;
        // Borrowing the screen's depth and masks gives the black picture the same pixel layout as
        // the screen.
        picture = SDL_CreateRGBSurface(SDL_SWSURFACE, app.screen->w, app.screen->h,
                                       format->BitsPerPixel, format->Rmask, format->Gmask,
                                       format->Bmask, format->Amask);
        if (!picture)
            throw std::runtime_error(std::string("Unable to make a background: ") + SDL_GetError());
        SDL_FillRect(picture, nullptr, SDL_MapRGB(picture->format, 0, 0, 0));
    }
    // This makes a second surface in the screen's format, so later blits need no pixel conversion.
    // The loaded picture is freed before the result is tested, which releases it when the
    // conversion fails too.
    app.background = SDL_DisplayFormat(picture);
    SDL_FreeSurface(picture);
    if (!app.background)
        throw std::runtime_error(std::string("Unable to convert the skin background: ") + SDL_GetError());
    // The views and panes draw only their own areas: the gaps between them
    // show the background from the start, as after a cover went away.
    SDL_BlitSurface(app.background, nullptr, app.screen, nullptr);
}

// The objects of the start-up order; each new object adds its line here, at its place.
void buildObjects(App& app)
{
    // Pointers are passed on as they stand at each call, so an object has to be made before those
    // that take it. The keyboard comes first because the popup and several views receive it; the
    // playlist precedes the browser, menu and panes for the same reason.
    app.keyboard = app.make<Keyboard>(app.screen, app.config);
    app.popup = app.make<Popup>(app.conn(), app.screen, app.config, &app.popupRect, app.rowHeight,
                                popupRowsFor(app.rowHeight), app.hardware, app.keyboard);
    app.playlist = app.make<Playlist>(app.conn(), app.screen, app.background, app.mainFont, app.config,
                                      &app.mainRect, app.rowHeight, app.rows);
    app.browser = app.make<Browser>(app.conn(), app.screen, app.background, app.mainFont, &app.mainRect,
                                    app.config, app.rowHeight, app.rows, app.songDb, app.keyboard,
                                    app.playlist);
    app.menu = app.make<Menu>(app.conn(), app.screen, app.background, app.mainFont, &app.mainRect, app.config,
                              app.rowHeight, app.rows, app.songDb, app.keyboard, app.playlist);
    app.plBrowser = app.make<PLBrowser>(app.conn(), app.screen, app.background, app.mainFont, &app.mainRect,
                                        app.config, app.rowHeight, app.rows, app.playlist, app.keyboard);
    app.nowPlaying = app.make<NowPlaying>(app.conn(), app.screen, app.background, app.config,
                                          &app.nowPlayingRect, app.playlist);
    app.statsBar = app.make<StatsBar>(app.screen, app.background, app.config, &app.statsRect, app.playlist,
                                      app.volumeTable);
    app.overlay = app.make<Overlay>(app.conn(), app.screen, app.config, &app.fullScreenRect, app.playlist);
    app.buttonList = app.make<ButtonList>(app.conn(), app.statusBlock.mutex, app.screen, app.background,
                                          app.config, app.volumeTable);
    // Takes the stats bar and the button list, so it cannot move above either of them.
    app.bookmarks = app.make<Bookmarks>(app.conn(), app.screen, app.background, app.mainFont, &app.mainRect,
                                        app.rowHeight, app.rows, app.playlist, app.config, app.statsBar,
                                        app.buttonList, app.classicStatsBar, app.keyboard);
    // After the Overlay, the ButtonList and Bookmarks; a missing "keys" file throws here.
    app.keyBindings = app.make<KeyBindings>();
    app.playerSettings = app.make<PlayerSettings>(app.conn(), app.screen, app.background, app.mainFont,
                                                  &app.mainRect, app.config, app.rowHeight, app.rows,
                                                  app.hardware, app.keyboard);
}

// The previous run's screen and volume, and the status thread.
int restoreSession(App& app)
{
    // Replaces the three defaults that startUp set just before the call.
    SessionState state = readSessionState(kSessionStateFile);
    app.mode = state.mode;
    app.volumeStep = state.volumeStep;
    app.statePlaying = state.playing;
    // Sent while no polling thread exists yet, so it cannot run alongside a poll. Once the thread
    // is started it shares statusBlock, whose mutex runFrame holds during a frame's work.
    sendVolumeStep(app, app.volumeStep);

    app.statusThread = SDL_CreateThread(statusPollingThread, &app.statusBlock);
    if (!app.statusThread) {
        printLine("unable to create status thread");
        return -1;
    }
    return 0;
}

// The album-art thread and the objects built after it.
int startArtAndLateObjects(App& app)
{
    // One block is shared by the loading thread, AlbumArt and FullPlaying, so it is made before
    // all three. frameFinish sets its quit flag when the program ends.
    app.artBlock = app.make<ArtBlock>(app.config->getItemAsNum("sk_full_art_width"),
                                      app.config->getItemAsNum("sk_full_art_height"));
    app.artThread = SDL_CreateThread(artLoadingThread, app.artBlock);
    if (!app.artThread) {
        printLine("unable to create album art thread");
        return -1;
    }
    app.albumArt = app.make<AlbumArt>(app.conn(), app.screen, app.background, app.config, &app.artRect,
                                      app.artBlock);
    app.fullPlaying = app.make<FullPlaying>(app.conn(), app.screen, app.background, app.mainFont,
                                            &app.mainRect, app.config, app.rowHeight, app.rows,
                                            app.keyboard, app.artBlock);
    return 0;
}

void startClocks(App& app)
{
    // Zero or a negative rate falls back to 15, which also keeps such values away from
    // frameBudgetFor.
    app.fps = app.config->getItemAsNum("fps");
    if (app.fps <= 0)
        app.fps = 15;
    printLine("target fps=" + std::to_string(app.fps));
    app.frameBudget = frameBudgetFor(app.fps);
    // Set last so that start-up time does not count in the first measured rate. runFrame divides
    // by whole seconds: 78 frames in 5200000 clock units give 78 / 5 = 15.
    app.rateClockStart = app.clock.now();
}

// A connect that failed is said now: the first request would replace its text.
void openDaemonLink(App& app)
{
    // A connect that fails still leaves a connection object, with errorKind set, so app.conn()
    // being non-null does not mean that the daemon answered.
    app.statusBlock.conn = linkOpen(app.config->getItem("host").c_str(), app.config->getItemAsNum("port"),
                                    static_cast<float>(app.config->getItemAsNum("timeout")));
    if (app.conn()->errorKind != 0)
        printLine(connectionErrorLine(*app.conn()));
}

} // namespace

// Returns 0 when the frame loop may run. Otherwise the value tells the stage: 1 for a failed fork
// or SDL start, 255 for a failed wait, -1 for a thread that could not be created.
int startUp(App& app)
{
    // Only the existence of the device file matters; the details filled into info are not read.
    struct stat info;
    app.touchScreen = stat("/dev/touchscreen/wm97xx", &info) == 0;

    switch (launchDaemon()) {
    case LaunchOutcome::ForkFailed:
        return 1;
    case LaunchOutcome::WaitFailed:
        return 255;
    case LaunchOutcome::Started:
        app.daemonStarted = true;
        break;
    case LaunchOutcome::NotStarted:
        app.daemonStarted = false;
        break;
    }

    app.config = app.make<Config>();
    // Before SDL starts: a skin.conf that is empty, or cannot be read, is
    // named with the first setting it lacks.
    requireSkinSettings(*app.config, app.config->getItem("realSkin"));
    // Invalid paths do not stop the start. The result is kept and decides the first screen at the
    // end.
    app.pathsValid = app.config->verifyPaths();
    app.hardware = app.make<Gp2xHardware>();
    initVolumeScale(app.volumeTable, app.config->getItem("softwareVolume"));

    if (int failed = startSdl(app))
        return failed;
    readRects(app);

    if (app.daemonStarted)
        openDaemonLink(app);
    // Created even without a daemon, because runFrame locks it in each frame. It also has to exist
    // before ButtonList receives it and before the polling thread starts.
    app.statusBlock.mutex = SDL_CreateMutex();
    if (!app.statusBlock.mutex)
        throw std::runtime_error(std::string("Unable to create the mutex: ") + SDL_GetError());
    app.songDb = app.make<SongDb>(app.config->getItem("host"), app.config->getItemAsNum("port"),
                                  app.config->getItemAsNum("timeout"));
    app.dbUpdate = app.make<DbUpdateBlock>();
    // The rebuild works from this block, so it gets the same SongDb that the browser and menu are
    // given.
    app.dbUpdate->songDb = app.songDb;
    app.classicStatsBar = app.config->getItemAsBool("sk_classicStatsBar");

    if (app.daemonStarted)
        pauseDaemonForStartUp(app);
    app.hardware->setClock(static_cast<unsigned int>(app.config->getItemAsNum("cpuSpeed")));
    openMainFontAndRows(app);
    loadBackground(app);

    buildObjects(app);

    // These values stand when no daemon was started: the browser screen, volume step 10, and
    // nothing recorded as playing.
    app.mode = BrowserMode;
    app.volumeStep = 10;
    app.statePlaying = 0;
    if (app.daemonStarted) {
        if (int failed = restoreSession(app))
            return failed;
    }
    if (int failed = startArtAndLateObjects(app))
        return failed;

    startClocks(app);
    printLine("away we go");

    // Comes last so that it overrides the restored screen: a saved PlaylistMode still gives way to
    // PlayerSettingsMode when the paths are invalid. Without a started daemon no link was opened,
    // which leads to the same screen.
    if (!app.pathsValid || !app.conn())
        app.mode = PlayerSettingsMode;
    return 0;
}
