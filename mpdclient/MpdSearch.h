// Command lists (several commands answered by one reply) and the builder of
// search, find, count and tag-list requests with any number of tag terms.
// Refusals set ErrProtocol and change nothing else (an earlier error stays).
#pragma once

#include "mpdclient/MpdConnection.h"

void reqCommandListBegin(MpdConnection* conn);
void reqCommandListOkBegin(MpdConnection* conn);
void reqCommandListEnd(MpdConnection* conn);
// Moves to the next section of a "command_list_ok_begin" reply: 0 when another
// section follows, -1 when the reply is over.
int linkNextListSection(MpdConnection* conn);

void searchBegin(MpdConnection* conn, int exact); // "find" / "search"
void searchBeginPlaylist(MpdConnection* conn, int exact); // "playlistfind" / "playlistsearch"
void searchBeginCount(MpdConnection* conn); // "count"
void searchBeginTagList(MpdConnection* conn, int tag); // "list <tag>"
void searchAddTerm(MpdConnection* conn, int tag, const char* value);
void searchSend(MpdConnection* conn);
void findOneTerm(MpdConnection* conn, int tag, const char* value);
void searchOneTerm(MpdConnection* conn, int tag, const char* value);
