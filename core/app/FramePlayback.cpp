#include "core/app/FrameSteps.h"

#include "core/Config.h"
#include "core/Gp2xHardware.h"
#include "core/HoldRefusal.h"
#include "mpdclient/MpdClient.h"

#include <unistd.h>

#include <cstdlib>

namespace {

// A hardware mixer reads back a point or two off what setvol sent.
constexpr int kVolumeReadBack = 2;

} // namespace

void refreshOwnStatus(App& app)
{
    statusFree(app.ownStatus);
    app.ownStatus = requestStatus(app.conn());
}

void stopPlayback(App& app)
{
    if (!app.conn())
        return;
    sendAndFinish(app.conn(), reqStop);
}

bool sendVolumeStep(App& app, int step)
{
    sendAndFinish(app.conn(), reqSetVol, app.volumeTable[step]);
    return takenOrReportedOnce(app.conn(), "set the volume", holdTime(app), app.volumeRefusal);
}

void stepVolume(App& app, int step)
{
    int next = app.volumeStep + step;
    if (next < 0 || next >= static_cast<int>(app.volumeTable.size()))
        return;
    if (!app.conn()) {
        app.volumeStep = next;
        return;
    }
    // A refused step is not taken: the state file would save a volume the daemon never had.
    if (sendVolumeStep(app, next))
        app.volumeStep = next;
    app.ownChanged |= VolumeChanged;
    refreshOwnStatus(app);
}

void followDaemonVolume(App& app, int percent)
{
    if (percent < 0 || percent >= kVolumePercents)
        return;  // -1: the daemon has no mixer
    if (std::abs(percent - app.volumeTable[app.volumeStep]) <= kVolumeReadBack)
        return;
    app.volumeStep = volumeStepFor(app.volumeTable, percent);
}

namespace {

void setRandom(App& app, bool on)
{
    app.random = on;
    sendAndFinish(app.conn(), reqRandom, on ? 1 : 0);
    app.ownChanged |= RandomChanged;
}

void setRepeat(App& app, bool on)
{
    app.repeat = on;
    sendAndFinish(app.conn(), reqRepeat, on ? 1 : 0);
    app.ownChanged |= RepeatChanged;
}

} // namespace

void toggleRandom(App& app)
{
    if (!app.conn())
        return;
    setRandom(app, !app.random);
    refreshOwnStatus(app);
}

void toggleRepeat(App& app)
{
    if (!app.conn())
        return;
    setRepeat(app, !app.repeat);
    refreshOwnStatus(app);
}

// off/off -> on/off -> on/on -> off/on -> off/off, one request a step.
void stepRandomRepeat(App& app)
{
    if (!app.conn())
        return;
    if (!app.random && !app.repeat)
        setRandom(app, true);
    else if (app.random && !app.repeat)
        setRepeat(app, true);
    else if (app.random && app.repeat)
        setRandom(app, false);
    else
        setRepeat(app, false);
    refreshOwnStatus(app);
}

namespace {

// The daemon's state as the frame last learnt it: main's own status of this
// frame, else the latest poll; 0 when neither was read.
int latestPlayState(const App& app)
{
    const MpdStatus* status = app.ownStatus ? app.ownStatus : app.statusBlock.status;
    return status ? status->state : 0;
}

} // namespace

void lockDevice(App& app)
{
    if (!app.hardware)
        return;
    app.hardware->toggleBacklight();
    // Without a daemon there is nothing to pause around a clock change.
    if (!app.conn())
        return;
    int speed = app.config->getItemAsNum("cpuSpeed");
    int lockedSpeed = app.config->getItemAsNum("cpuSpeedLocked");
    if (speed == lockedSpeed)
        return;
    // Playback pauses only around the change; a daemon that was not playing stays as it was.
    bool playing = latestPlayState(app) == PlayStatePlay;
    if (playing) {
        sendAndFinish(app.conn(), reqPause, 1);
        usleep(500);
    }
    app.hardware->setClock(static_cast<unsigned int>(app.hardware->backlightOff ? lockedSpeed : speed));
    if (playing)
        sendAndFinish(app.conn(), reqPause, 0);
}
