#pragma once

#include "mpdclient/MpdConnection.h"

// Sends one request and reads its reply to the end, for callers that want
// nothing from the reply: its outcome stays in the connection's error.
// Without a connection nothing is sent.
template <typename... Params, typename... Args>
void sendAndFinish(MpdConnection* conn, void (*request)(MpdConnection*, Params...), Args... args)
{
    if (conn == nullptr)
        return;
    request(conn, args...);
    linkFinish(conn);
}
