/*
 * Frames a whole run: sets up the clock and layout sizes, passes control from start-up to the loop
 * to shutdown, and tears everything down in the destructor. A failed start-up or a standard
 * exception goes through abortRun before the exit status is returned.
 */
#include "core/app/App.h"

#include "core/Print.h"
#include "mpdclient/MpdClient.h"

#include <exception>
#include <sys/time.h>
#include <unistd.h>

FrameClock systemFrameClock()
{
    struct timeval start;
    gettimeofday(&start, nullptr);
    FrameClock clock;
    // The microsecond part may be negative and the sum is still right: from 10.9 s to 12.1 s gives
    // 2000000 - 800000 = 1200000.
    clock.now = [start] {
        struct timeval now;
        gettimeofday(&now, nullptr);
        return static_cast<std::int64_t>(now.tv_sec - start.tv_sec) * 1000000
            + (now.tv_usec - start.tv_usec);
    };
    clock.sleep = [](std::int64_t micros) { usleep(static_cast<useconds_t>(micros)); };
    return clock;
}

App::App() : clock(systemFrameClock()) {}

App::~App()
{
    // An exception can leave a frame with the mutex locked; a polling thread waiting on it could
    // then never be joined.
    if (holdsMutex) {
        holdsMutex = false;
        SDL_mutexV(statusBlock.mutex);
    }
    stopThreads(*this);
    statusFree(ownStatus);
    ownStatus = nullptr;
    while (!owned.empty()) {
        owned.back()();
        owned.pop_back();
    }
    if (background)
        SDL_FreeSurface(background);
    if (mainFont)
        TTF_CloseFont(mainFont);
    if (TTF_WasInit())
        TTF_Quit();
    if (statusBlock.mutex)
        SDL_DestroyMutex(statusBlock.mutex);
    linkClose(statusBlock.conn);
    statusBlock.conn = nullptr;
    if (SDL_WasInit(SDL_INIT_EVERYTHING))
        SDL_Quit();
}

int frameBudgetFor(int fps)
{
    if (fps <= 0)
        fps = 15;
    return static_cast<int>((1000.0f / static_cast<float>(fps)) * 1000.0f);
}

int rowsFor(int mainHeight, int rowHeight)
{
    // Height 200 with rows of 16 gives 168 / 16 + 1 = 11.
    return (mainHeight - 2 * rowHeight) / rowHeight + 1;
}

int popupRowsFor(int rowHeight)
{
    return (100 - 2 * rowHeight) / rowHeight;
}

SDL_Rect popupRectFor(int screenWidth, int screenHeight)
{
    SDL_Rect rect;
    rect.x = static_cast<Sint16>((screenWidth - 150) / 2);
    rect.y = static_cast<Sint16>((screenHeight - 100) / 2);
    rect.w = 150;
    rect.h = 100;
    return rect;
}

int runApp(App& app)
{
    try {
        if (int failed = startUp(app)) {
            abortRun(app);
            return failed;
        }
        runLoop(app);
        return shutDown(app);
    } catch (const std::exception& error) {
        abortRun(app);
        printLine(std::string("Process Exception: ") + error.what());
        return 1;
    }
}
