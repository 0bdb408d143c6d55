#pragma once

#include <SDL.h>

#include <string>

#include "core/VolumeScale.h"

class Config;
class VolButton;
class RndRptButton;
class RndButton;
class RptButton;
class SeekButton;
struct MpdConnection;
struct MpdStatus;

// The always-visible skin controls that "sk_btn_list" names: at most one
// volume bar, combined random/repeat button, random button, repeat button
// and seek bar. Commands, status and draws go to them in that fixed order.
// The list owns its buttons.
class ButtonList {
public:
    ButtonList(MpdConnection* conn, SDL_mutex* mutex, SDL_Surface* screen, SDL_Surface* bg, Config* config,
        const VolumeScale& scale);
    ~ButtonList();
    ButtonList(const ButtonList&) = delete;
    ButtonList& operator=(const ButtonList&) = delete;

    // The first button that changes the command wins; a tap then goes on to
    // the seek bar, which seeks and passes it on. xy: the touch point.
    int processCommand(int command, int xy[2]);
    void updateStatus(int changed, const MpdStatus* status, int localChanged, const MpdStatus* localStatus);
    // frameTime: the previous frame's length in microseconds; covered: the
    // keyboard or the overlay is shown. True when an indicator drew, so that
    // what stands on top is drawn again (under a cover the seek bar draws
    // only when forced).
    bool draw(bool force, int frameTime, bool covered);

    // The playing song's elapsed seconds, 0 without a seek bar.
    int elapsedSeconds() const;
    // The same as minutes (three digits at least) "_" seconds: "002_05".
    std::string elapsedForFileName() const;

    MpdConnection* conn; // the seek bar seeks on it
    SDL_mutex* mutex; // kept, never locked here
    SDL_Surface* screen;
    SDL_Surface* bg; // restores what lies under a button
    Config* config;
    VolButton* vol;
    RndRptButton* rndrpt;
    RndButton* rnd;
    RptButton* rpt;
    SeekButton* seek;

private:
    void build(const std::string& item, const VolumeScale& scale);
};
