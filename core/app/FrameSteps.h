#pragma once

// Steps that the frame's files share: the view table (FrameViews.cpp), the
// playback commands (FramePlayback.cpp) and the rest of the frame (AppFrame.cpp).

#include "core/app/App.h"

#include <cstdint>

// The overlay is shown or the keyboard is shown: the views then draw only
// what they must.
bool covered(const App& app);
// When the keyboard went away since it was drawn, puts the background back
// over all it covered and forces this frame's later draws. True when it did.
bool wipeKeyboardRemnants(App& app);
// The now-playing pane and, when the skin shows it, the stats bar.
void drawPanes(App& app);
// The current mode's view with the frame's flags (the background for a mode
// without a view). True when it drew.
bool drawCurrentView(App& app);
// The key bindings' hold time, 0 without key bindings.
std::int64_t holdTime(const App& app);
// Only one top layer is open: the keyboard does not open over a popup.
bool keyboardMayOpen(const App& app);
// Opens the context popup of a mode over the view, unless a popup or the
// keyboard is open.
void openContextPopup(App& app, UiMode forMode);
// Sends "status" after main's own request: the own status of this frame.
void refreshOwnStatus(App& app);

// The playback commands of the global table, one function each. Without a
// connection only their local part runs.
void stopPlayback(App& app);
// Sends "setvol" with the step's percentage; true when the daemon took it.
// A refusal (no mixer) is printed once a press or hold.
bool sendVolumeStep(App& app, int step);
void stepVolume(App& app, int step);
// Another client's volume, as polled: the step becomes the one the bar shows
// for it, unless it lies within a hardware mixer's read-back of the step's own.
void followDaemonVolume(App& app, int percent);
void toggleRandom(App& app);
void toggleRepeat(App& app);
void stepRandomRepeat(App& app);
void lockDevice(App& app);
