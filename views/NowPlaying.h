#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <string>

#include "ui/SurfaceDraw.h"

class Config;
class Playlist;
struct MpdConnection;
struct MpdStatus;

// The always-visible pane that names the song now playing: one or two lines
// in the skin's now-playing rectangle. A line wider than the pane bounces to
// and fro one pixel a step, about 15 pixels a second whatever the frame rate.
// Titles and artists come from the playlist's song cache.
class NowPlaying {
public:
    NowPlaying(MpdConnection* conn, SDL_Surface* screen, SDL_Surface* background, Config* config,
               const SDL_Rect* pane, Playlist* playlist);
    ~NowPlaying();
    NowPlaying(const NowPlaying&) = delete;
    NowPlaying& operator=(const NowPlaying&) = delete;

    // The polled pair and main's own pair of this frame; a song or playlist
    // change restarts both lines.
    void updateStatus(int changed, const MpdStatus* status, int ownChanged, const MpdStatus* ownStatus);
    // redraw: the screen under the pane was overwritten; frameMicroseconds:
    // the previous frame's length; covered: the keyboard or overlay is shown.
    // True: it drew.
    bool draw(bool redraw, std::int64_t frameMicroseconds, bool covered);

    // One marquee line's state; open to the tests.
    struct Line {
        SDL_Rect pos;             // where the text is drawn
        SDL_Rect area;            // its clip and background area
        SurfacePtr surface;       // the rendered text; null before rendering or when it gives none
        bool renderTried = false; // rendering the current text was tried (not again until it changes)
        int direction = 0;        // 0: the offset grows (the text moves left), 1: it shrinks
        int counter = 0;          // frames since the last step
        int offset = 0;           // pixels of the text cut off at the left
        bool fixed = false;       // the line no longer scrolls and is drawn whole
    };

    // The marquee's pacing for a previous frame of d microseconds: frames to
    // wait between steps (the current value stays when d is 0 or less) and
    // steps a moving frame makes.
    struct Pacing {
        int framesPerStep;
        int steps;
    };
    static Pacing pacingFor(std::int64_t frameMicroseconds, int framesPerStep);

    const Line& line(int index) const { return index == 0 ? line1 : line2; }  // 0: line 1
    const std::string& firstLineText() const { return line1Text; }

private:
    void renderLine(Line& line, const std::string& text, TTF_Font* font);
    void restore(const Line& line);
    void drawWhole(const Line& line);
    // drawWhole for a line that no longer moves; for line 1 the pane is then clean.
    void drawFixed(Line& line);
    // Steps a moving line `steps` times, or counts frames towards its next step.
    void advance(Line& line, const std::string& text, TTF_Font* font, int steps);
    void scrollStep(Line& line, const std::string& text, TTF_Font* font);

    MpdConnection* conn;      // only tested for null: no daemon was started
    SDL_Surface* screen;
    SDL_Rect scrollSource{};  // scratch: the part of a line's text drawn in a step
    Config* config;
    TTF_Font* largeFont;      // line 1
    TTF_Font* smallFont;      // line 2
    Playlist* playlist;
    std::string title;
    std::string artist;
    std::string line1Text;
    int format;               // 1: title, then artist on line 2; else "artist - title" on line 1
    int lineSkip;
    int framesPerStep = 0;
    Line line1;
    Line line2;               // always the artist
    int nowPlayingPos = 0;    // the status's song
    bool dirty = true;        // the pane must be drawn this frame
    SDL_Color itemColor{255, 255, 255, 0};
    SDL_Color curItemColor{255, 255, 0, 0};
    SDL_Surface* background;  // restores the pane before each draw
};
