// The daemon's own replies on what it holds, for tests that check a view's
// requests by their outcome.
#pragma once

#include <string>
#include <vector>

#include "mpdclient/MpdClient.h"

// The files of the daemon's queue, in order ("playlistinfo").
inline std::vector<std::string> daemonQueueFiles(MpdConnection* conn)
{
    std::vector<std::string> files;
    reqPlaylistInfo(conn, -1);
    while (MpdEntity* entity = linkNextEntity(conn)) {
        if (entity->kind == EntitySong && entity->song->file != nullptr)
            files.push_back(entity->song->file);
        entityFree(entity);
    }
    linkFinish(conn);
    return files;
}

// The daemon's "status" as a plain copy (without its error text); a
// default record when none could be read.
inline MpdStatus daemonStatus(MpdConnection* conn)
{
    reqStatus(conn);
    MpdStatus* status = linkReadStatus(conn);
    linkFinish(conn);
    MpdStatus copy = status != nullptr ? *status : MpdStatus{};
    copy.error = nullptr;
    statusFree(status);
    return copy;
}
