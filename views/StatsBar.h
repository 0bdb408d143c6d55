#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <string>

#include "core/VolumeScale.h"

class Config;
class Playlist;
struct MpdStatus;

// The "classic" status pane: the volume step with the file type, the elapsed
// and total time, the bitrate, and repeat and random, laid out in a grid in
// the skin's stats rectangle. main feeds and draws it only when the skin asks
// for it; the elapsed seconds it keeps serve the bookmark names either way.
class StatsBar {
public:
    StatsBar(SDL_Surface* screen, SDL_Surface* background, Config* config, const SDL_Rect* pane,
             Playlist* playlist, const VolumeScale& volumeScale);
    ~StatsBar();
    StatsBar(const StatsBar&) = delete;
    StatsBar& operator=(const StatsBar&) = delete;

    // The polled pair and main's own pair of this frame, merged: a volume
    // set by another client shows as main's own does.
    void updateStatus(int changed, const MpdStatus* status, int ownChanged, const MpdStatus* ownStatus);
    // Redraws the whole pane; the arguments change nothing. True: it drew.
    bool draw(bool redraw, int measuredRate);

    int elapsedSeconds() const { return elapsed; }
    // The elapsed time for a bookmark's name: 65 seconds give "001_05".
    std::string elapsedTimeString() const;

    // "01:05" for 65 seconds; three digits of minutes from 100 minutes on.
    static std::string timeText(int seconds);
    // item(0) volume and file type, 1 time, 2 bitrate, 3 repeat and random.
    const std::string& item(int index) const { return items[index]; }

private:
    void loadSkin();
    void setVolumeItem(int volume);
    void setRepeatRandomItem(const MpdStatus& status);
    void setFileTypeLabel();

    static constexpr int kItemCount = 4;

    bool skinLoaded = false;  // the skin values were read (on the first draw)
    SDL_Surface* screen;
    SDL_Surface* background;
    Sint16 paneX;
    Sint16 paneY;
    SDL_Rect pane;
    SDL_Rect cellPos{};       // scratch: where the next item is drawn
    Config* config;
    TTF_Font* font = nullptr;
    std::string elapsedText;
    std::string totalText;
    std::string items[kItemCount];
    int elapsed = 0;          // seconds, from the last status with ElapsedChanged
    int numCols;              // items per row
    int lineSkip = 0;
    int itemWidth = 0;
    int itemSpacing = 0;
    SDL_Color itemColor{255, 255, 255, 0};
    SDL_Color curItemColor{255, 255, 0, 0};
    Playlist* playlist;
    VolumeStepTable stepOfPercent;
};
