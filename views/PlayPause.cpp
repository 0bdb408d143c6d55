/*
 * Flips the caller's state as the request goes out, so a second press asks for the opposite even
 * before a new status.
 */
#include "views/PlayPause.h"

#include "mpdclient/MpdClient.h"

void togglePlayPause(MpdConnection* conn, int& playerState)
{
    if (conn == nullptr)
        return;
    if (playerState == PlayStatePause) {
        playerState = PlayStatePlay;
        reqPause(conn, 0);
        linkFinish(conn);
    } else if (playerState == PlayStatePlay) {
        playerState = PlayStatePause;
        reqPause(conn, 1);
        linkFinish(conn);
    }
}
