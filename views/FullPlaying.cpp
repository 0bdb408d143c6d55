/*
 * Turns taps and key commands into playback requests to the daemon and draws the transport buttons
 * and the art panel. A command passes through the buttons and then the panel, which may replace
 * it, and the outcome is both acted on and returned to the caller. Status updates refresh the
 * playing state, the elapsed seconds and the song position; play and seek requests are built from
 * these. Both command handling and drawing make the buttons on first use, so either may come
 * first. The redraw flag links the parts: commands and status changes set it, and drawing hands it
 * to the panel's answer.
 */
#include "views/FullPlaying.h"

#include <algorithm>

#include "core/ChangeFlags.h"
#include "core/CommandCode.h"
#include "core/StatusPair.h"
#include "mpdclient/MpdClient.h"
#include "ui/MenuButton.h"
#include "ui/SurfaceDraw.h"
#include "views/ArtButton.h"
#include "views/Playlist.h"

FullPlaying::FullPlaying(MpdConnection* conn, SDL_Surface* screen, SDL_Surface* bg, TTF_Font* font,
                         SDL_Rect* rect, Config* config, int rowHeight, int rows, Keyboard* keyboard,
                         ArtBlock* artBlock)
    : Scroller(conn, screen, bg, font, rect, config, rowHeight, rows - 1),
      keyboard(keyboard),
      artBlock(artBlock),
      art(new ArtButton(artBlock, "", "full_art"))
{
    art->initFromSkin(config, NP_FLIP_ART);
}

FullPlaying::~FullPlaying()
{
    // The pointers are null until initButtons has run, and deleting null does nothing, so a view
    // that was never shown is destroyed the same way.
    for (MenuButton* button : {playButton, pauseButton, stopButton, rewButton, ffButton, prevButton, nextButton})
        delete button;
    delete art;
}

// Callers test buttonsMade first: a second run would overwrite the pointers without deleting the
// buttons they hold.
void FullPlaying::initButtons()
{
    const struct {
        MenuButton* FullPlaying::*button;
        const char* name;
        int command;
    } table[] = {
        {&FullPlaying::playButton, "play", PL_PLAY_PAUSE}, {&FullPlaying::pauseButton, "pause", PL_PLAY_PAUSE},
        {&FullPlaying::stopButton, "stop", PL_STOP},       {&FullPlaying::rewButton, "rw", PL_REW},
        {&FullPlaying::ffButton, "ff", PL_FF},             {&FullPlaying::prevButton, "prev", PL_PREV},
        {&FullPlaying::nextButton, "next", PL_NEXT},
    };
    for (const auto& entry : table) {
        MenuButton* button = new MenuButton("", entry.name, font);
        button->initFromSkin(config, entry.command);
        this->*entry.button = button;
    }
    buttonsMade = true;
}

// A button that leaves the command unchanged passes it on to the next; the panel gets it only when
// all seven have done so.
int FullPlaying::offerToButtons(int command, int xy[2])
{
    for (MenuButton* button : {playButton, pauseButton, stopButton, rewButton, ffButton, prevButton, nextButton}) {
        const bool wasSelected = button->selected;
        const int result = button->processCommand(command, xy);
        // Only a button that has just become selected moves the highlight; one that was lit before
        // the command leaves the others as they are.
        if (button->selected && !wasSelected)
            highlightOnly(button);
        if (result != command)
            return result;
    }
    return art->processCommand(command, xy);
}

// The last tapped button alone stays lit (and MENU_SELECT repeats its
// command). Play and pause share their spot and are one control: the one
// drawn shows the highlight.
void FullPlaying::highlightOnly(const MenuButton* tapped)
{
    const bool playPause = tapped == playButton || tapped == pauseButton;
    for (MenuButton* button : {playButton, pauseButton, stopButton, rewButton, ffButton, prevButton, nextButton})
        button->selected = button == tapped || (playPause && (button == playButton || button == pauseButton));
    redraw = true;
}

int FullPlaying::processCommand(int command, int xy[2], long long holdTime)
{
    if (command <= 0)
        return command;
    if (!buttonsMade)
        initButtons();
    command = offerToButtons(command, xy);
    runCommand(command, holdTime);
    return command;
}

void FullPlaying::runCommand(int command, long long holdTime)
{
    // Handled before the connection test, so the panel can be flipped without a daemon.
    if (command == NP_FLIP_ART) {
        redraw = true;
        return;
    }
    // Without a daemon there is nothing to control.
    if (conn == nullptr)
        return;
    switch (command) {
    case PL_PLAY_PAUSE:
        playOrPause();
        break;
    // Unlike PL_PLAY_PAUSE, this does nothing when stopped: it never starts a song.
    case TOGGLE_PAUSE:
        if (playerState == PlayStatePause || playerState == PlayStatePlay)
            playOrPause();
        break;
    case PL_STOP:
        sendAndFinish(conn, reqStop);
        break;
    case PL_PREV:
        sendAndFinish(conn, reqPrevious);
        break;
    case PL_NEXT:
        sendAndFinish(conn, reqNext);
        break;
    case PL_FF:
        seekTo(elapsed + Playlist::seekStep(holdTime), holdTime);
        break;
    case PL_REW:
        seekTo(elapsed - Playlist::seekStep(holdTime), holdTime);
        break;
    default:
        break;
    }
}

void FullPlaying::playOrPause()
{
    if (playerState == PlayStatePause || playerState == PlayStatePlay) {
        togglePause();
        return;
    }
    // Set before the daemon reports it, so that the next draw already picks the pause button.
    playerState = PlayStatePlay;
    sendAndFinish(conn, reqPlay, cursor);
}

// The new position is kept at once, so each further step of a held key starts from the last target
// and not from an older status. With 3 seconds elapsed, a rewind step of 5 gives -2, which is
// stored and sent as 0.
void FullPlaying::seekTo(int seconds, long long holdTime)
{
    // The daemon refuses a negative position: a rewind near the start goes to 0.
    elapsed = std::max(0, seconds);
    sendAndFinish(conn, reqSeek, cursor, elapsed);
    takenOrReportedOnce(conn, "seek", holdTime, seekRefusal);
}

void FullPlaying::updateStatus(int changed, const MpdStatus* status, int localChanged,
                               const MpdStatus* localStatus)
{
    // The panel is told before the early return below, so it is called even when nothing changed.
    // Its answer replaces the flag: an earlier redraw request lasts only if the panel or a state
    // change asks again.
    redraw = art->updateSong(changed, status, localChanged, localStatus, conn, config);
    const StatusPair pair = mergeStatusPair(changed, status, localChanged, localStatus);
    if (pair.changed <= 0)
        return;
    if (pair.changed & ElapsedChanged)
        elapsed = pair.status->elapsedTime;
    if (pair.changed & StateChanged) {
        playerState = pair.status->state;
        redraw = true;
    }
    // Another client's delete or move before the playing song shifts its
    // position with no song change: play and seek must follow it.
    if (pair.changed & (SongChanged | PlaylistChanged))
        cursor = pair.status->song;
}

bool FullPlaying::draw(bool force, int, bool covered)
{
    if (!buttonsMade)
        initButtons();
    // A forced draw happens even when covered. An unforced one that is covered leaves redraw set
    // for a later call.
    if (!force && !(redraw && !covered))
        return false;
    restoreArea(bg, screen, *rect);
    // Past the test above, force or redraw is true, so this is true as well: the whole area was
    // just restored to the background and every part must be drawn again.
    const bool all = force || redraw;
    (playerState == PlayStatePlay ? pauseButton : playButton)->draw(screen, bg, all);
    for (MenuButton* button : {stopButton, ffButton, rewButton, prevButton, nextButton})
        button->draw(screen, bg, all);
    // Comes last because it replaces the flag: the panel alone decides whether the next call draws
    // again.
    redraw = art->drawPanel(screen, bg, all);
    return true;
}
