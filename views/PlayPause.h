#pragma once

struct MpdConnection;

// The list views' play/pause: pauses a playing daemon, resumes a paused one
// ("pause" 1 or 0) and keeps playerState, the state the view last saw, in
// step; any other state, or no connection, sends nothing.
void togglePlayPause(MpdConnection* conn, int& playerState);
