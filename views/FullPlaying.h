#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include "core/HoldRefusal.h"
#include "ui/Scroller.h"

class ArtButton;
class Config;
class Keyboard;
class MenuButton;
struct ArtBlock;
struct MpdConnection;
struct MpdStatus;

// The full-screen player (mode 2): seven transport buttons and the album-art
// panel, which flips between the cover and lines of song information. A
// list view for the common view fields only: it shows no list. It follows
// the status in every mode, so that the panel asks for a new song's picture
// while another view is shown.
//
// From the list base it uses conn, screen, bg, font (the buttons'), rect,
// config, cursor (the current song's playlist position, the target of play
// and seek), playerState (as last seen or set) and redraw.
class FullPlaying final : public Scroller {
public:
    FullPlaying(MpdConnection* conn, SDL_Surface* screen, SDL_Surface* bg, TTF_Font* font, SDL_Rect* rect,
                Config* config, int rowHeight, int rows, Keyboard* keyboard, ArtBlock* artBlock);
    ~FullPlaying();

    // Makes the seven transport buttons from the skin.
    void initButtons();
    // holdTime: microseconds the key has been held; it sets the seek step.
    // Gives the command as the buttons and the panel left it (a hold on the
    // panel gives SHOW_CONTEXT_POPUP).
    int processCommand(int command, int xy[2], long long holdTime);
    // The polled pair and main's own pair of this frame.
    void updateStatus(int changed, const MpdStatus* status, int localChanged, const MpdStatus* localStatus);
    // Draws when forced, or when not covered and something changed. True: it drew.
    bool draw(bool force, int frameTime, bool covered);

    bool buttonsMade = false;
    Keyboard* keyboard;     // kept; this view opens no keyboard
    ArtBlock* artBlock;
    MenuButton* playButton = nullptr;
    MenuButton* pauseButton = nullptr;
    MenuButton* stopButton = nullptr;
    MenuButton* rewButton = nullptr;
    MenuButton* ffButton = nullptr;
    MenuButton* prevButton = nullptr;
    MenuButton* nextButton = nullptr;
    ArtButton* art;
    int elapsed = 0;        // seconds into the current song as last seen, moved by this view's seeks

private:
    // The command after the buttons and the panel: the first that changes it wins.
    int offerToButtons(int command, int xy[2]);
    // Moves the highlight to the button a tap just selected.
    void highlightOnly(const MenuButton* tapped);
    // holdTime: as processCommand's; it sets the seek step.
    void runCommand(int command, long long holdTime);
    void playOrPause();
    void seekTo(int seconds, long long holdTime);

    HoldRefusal seekRefusal;  // a refused seek is printed once a press or hold
};
