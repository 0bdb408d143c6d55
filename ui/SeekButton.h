#pragma once

#include <SDL_ttf.h>

#include <string>

#include "ui/Button.h"

struct MpdConnection;

// The song-progress bar: the fore picture cut to the elapsed fraction, the
// times beside it in one of four layouts, and a tap on the bar seeks there.
class SeekButton final : public Button {
public:
    // Layouts: what stands left and right of the bar; any other value draws
    // like ElapsedAndTotal.
    enum TimeType : int {
        BothLeft = 0, // elapsed "/" total | nothing
        BothRight = 1, // nothing | elapsed "/" total
        ElapsedAndTotal = 2, // elapsed | total
        ElapsedAndRemaining = 3,
    };

    explicit SeekButton(const std::string& name);
    // Closes the seek font; the pictures stay, as for every button.
    ~SeekButton();
    SeekButton(const SeekButton&) = delete;
    SeekButton& operator=(const SeekButton&) = delete;

    void init(Config* config) override;
    void updateStatus(
        int changed, const MpdStatus* status, int localChanged, const MpdStatus* localStatus) override;
    // The button list draws the bar through this one. frameTime is the
    // previous frame's length in microseconds; covered: the keyboard or the
    // overlay is shown.
    virtual void drawWithTime(SDL_Surface* screen, SDL_Surface* bg, bool force, int frameTime, bool covered);
    // Sends a seek for a tap on the bar; returns the command unchanged.
    int processCommand(int command, int xy[2], MpdConnection* conn);

    int elapsedSeconds() const { return elapsed; }

    static std::string formatTime(int seconds);
    static std::string formatRemaining(int seconds);
    // textWidth for the widest text the layout can need at this total.
    void updateTextWidth();

    int drawLimit; // draw calls to hold back: frames per fifteenth of a second
    int skippedFrames; // draw calls that did not draw
    int barWidth; // destRect's width after Button::init: the full bar
    int barHeight; // destRect's height after Button::init: the tap band
    int textWidth; // widest text of the layout, plus 1
    int yOffset; // skin offset added once to destRect's y
    int timeType;
    int textOffset; // width of the text left of the bar at the last draw
    int elapsed;
    int total;
    int remaining; // for ElapsedAndRemaining only
    int songPos; // playlist position of the song, the seek's target
    std::string totalText;
    std::string elapsedText;
    std::string remainingText;
    TTF_Font* font;
    SDL_Color textColor;

private:
    void updateRemaining();
    std::string leftText() const;
    std::string rightText() const;
    // Blits a rendered time at destRect; returns nothing drawn for no text.
    void drawText(SDL_Surface* screen, const std::string& text);
};
