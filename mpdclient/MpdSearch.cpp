#include "mpdclient/MpdSearch.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "mpdclient/MpdInternal.h"
#include "mpdclient/MpdRecords.h"
#include "mpdclient/MpdRequests.h"

namespace {

bool validTag(int tag)
{
    return tag >= 0 && tag < kMpdTagCount;
}

// A tag word as written in a request: its first letter in lower case.
std::string requestTagWord(int tag)
{
    std::string word = mpdTagNames[tag];
    word[0] = static_cast<char>(word[0] - 'A' + 'a');
    return word;
}

void beginSearch(MpdConnection* conn, const std::string& start)
{
    if (conn->pendingSearch) {
        linkSetError(conn, ErrProtocol, "search already in progress");
        return;
    }
    conn->pendingSearch = strdup(start.c_str());
}

// Appends one term; false (search unchanged) when the term is refused.
bool addTerm(MpdConnection* conn, int tag, const char* value)
{
    const char* refusal = nullptr;
    if (!conn->pendingSearch)
        refusal = "no search in progress";
    else if (!validTag(tag))
        refusal = "invalid type specified";
    else if (!value)
        refusal = "no name specified";
    else if (mpdHasLineBreak(value))
        refusal = kLineBreakRefusal;
    if (refusal) {
        linkSetError(conn, ErrProtocol, refusal);
        return false;
    }
    std::string line = conn->pendingSearch;
    line += ' ' + requestTagWord(tag) + " \"" + quoteArg(value) + "\"";
    free(conn->pendingSearch);
    conn->pendingSearch = strdup(line.c_str());
    return true;
}

void dropSearch(MpdConnection* conn)
{
    free(conn->pendingSearch);
    conn->pendingSearch = nullptr;
}

// A one-term search: a refused term drops the search rather than sending it without the term.
void oneTermSearch(MpdConnection* conn, int exact, int tag, const char* value)
{
    searchBegin(conn, exact);
    if (addTerm(conn, tag, value))
        searchSend(conn);
    else
        dropSearch(conn);
}

// The mode is set before the line goes out, so a list can begin while a reply is open.
bool beginCommandList(MpdConnection* conn, int mode, const char* line)
{
    if (conn->commandListMode != 0) {
        linkSetError(conn, ErrProtocol, "already in command list mode");
        return false;
    }
    conn->commandListMode = mode;
    linkSendLine(conn, line);
    return true;
}

} // namespace

void reqCommandListBegin(MpdConnection* conn)
{
    beginCommandList(conn, 1, "command_list_begin\n");
}

void reqCommandListOkBegin(MpdConnection* conn)
{
    // The begin line itself is answered by no "list_OK".
    if (beginCommandList(conn, 2, "command_list_ok_begin\n"))
        conn->listOksExpected = 0;
}

void reqCommandListEnd(MpdConnection* conn)
{
    if (conn->commandListMode == 0) {
        linkSetError(conn, ErrProtocol, "not in command list mode");
        return;
    }
    conn->commandListMode = 0; // so that this line opens the list's one reply
    linkSendLine(conn, "command_list_end\n");
    linkExpectListing(conn); // the replies of any number of commands
}

int linkNextListSection(MpdConnection* conn)
{
    while (!conn->replyDone && conn->listOksExpected > 0 && !conn->listOkSeen)
        linkReadPair(conn);
    if (!conn->replyDone)
        conn->listOkSeen = 0;
    if (conn->listOksExpected > 0 && !conn->replyDone)
        return 0;
    // No section follows: read the closing "OK" so the reply is really over.
    linkFinish(conn);
    return -1;
}

void searchBegin(MpdConnection* conn, int exact)
{
    beginSearch(conn, exact ? "find" : "search");
}

void searchBeginPlaylist(MpdConnection* conn, int exact)
{
    beginSearch(conn, exact ? "playlistfind" : "playlistsearch");
}

void searchBeginCount(MpdConnection* conn)
{
    beginSearch(conn, "count");
}

void searchBeginTagList(MpdConnection* conn, int tag)
{
    if (conn->pendingSearch) {
        linkSetError(conn, ErrProtocol, "search already in progress");
        return;
    }
    if (!validTag(tag)) {
        linkSetError(conn, ErrProtocol, "invalid type specified");
        return;
    }
    beginSearch(conn, "list " + requestTagWord(tag));
}

void searchAddTerm(MpdConnection* conn, int tag, const char* value)
{
    addTerm(conn, tag, value);
}

void searchSend(MpdConnection* conn)
{
    if (!conn->pendingSearch) {
        linkSetError(conn, ErrProtocol, "no search in progress");
        return;
    }
    std::string line = conn->pendingSearch;
    line += '\n';
    dropSearch(conn);
    linkSendLine(conn, line);
    // A count is one record; a search or a tag list may hold any number.
    if (line.compare(0, 6, "count ") != 0 && line != "count\n")
        linkExpectListing(conn);
}

void findOneTerm(MpdConnection* conn, int tag, const char* value)
{
    oneTermSearch(conn, 1, tag, value);
}

void searchOneTerm(MpdConnection* conn, int tag, const char* value)
{
    oneTermSearch(conn, 0, tag, value);
}
