/*
 * Builds the daemon's command lines and sends them over the connection. Each request function
 * turns its arguments into quoted words with textArg or numberArg, and sendCommand joins them into
 * one line for linkSendLine. Requests whose reply can hold many records go through
 * sendListingCommand, which lifts the limit on the reply's total time. Nothing is returned about
 * success: a failure is left in conn->errorKind. Apart from reqAddId, these functions read no
 * reply, so the caller reads it with the functions of MpdReaders and completes it with linkFinish
 * before the next request.
 */
#include "mpdclient/MpdRequests.h"

#include <cstdlib>
#include <initializer_list>

#include "mpdclient/MpdInternal.h"
#include "mpdclient/MpdReaders.h"

namespace {

// Null and empty text both become "", so the argument keeps its place in the line. The text My
// "Mix" is sent as "My \"Mix\"".
std::string textArg(const char* text)
{
    return "\"" + quoteArg(text) + "\"";
}

// Takes long long so that the 64-bit playlist versions of reqPlChanges pass through uncut.
std::string numberArg(long long number)
{
    return "\"" + std::to_string(number) + "\"";
}

// Sends "word arg1 arg2...\n"; the arguments are already quoted.
void sendCommand(MpdConnection* conn, const char* word, std::initializer_list<std::string> args = {})
{
    std::string line = word;
    for (const std::string& arg : args) {
        line += ' ';
        line += arg;
    }
    // The newline ends the request and must be the only one in the line; quoteArg does not remove
    // line breaks from a text.
    line += '\n';
    linkSendLine(conn, line);
}

// sendCommand for a request whose reply may hold any number of records.
void sendListingCommand(MpdConnection* conn, const char* word, std::initializer_list<std::string> args = {})
{
    sendCommand(conn, word, args);
    // Has to follow the send, because it marks the reply that the send has just opened; otherwise
    // a long listing would be abandoned one time-out after its request.
    linkExpectListing(conn);
}

} // namespace

std::string quoteArg(const char* text)
{
    std::string quoted;
    if (!text)
        return quoted;
    for (const char* p = text; *p; ++p) {
        // A bare quote would end the argument early, and a bare backslash would escape the
        // character after it. So a\b becomes a\\b. Escaping can double the length of a text, which
        // counts towards kMpdMaxRequestBytes.
        if (*p == '"' || *p == '\\')
            quoted += '\\';
        quoted += *p;
    }
    return quoted;
}

void reqKill(MpdConnection* conn)
{
    sendCommand(conn, "kill");
}
void reqPrevious(MpdConnection* conn)
{
    sendCommand(conn, "previous");
}
void reqNext(MpdConnection* conn)
{
    sendCommand(conn, "next");
}
void reqStop(MpdConnection* conn)
{
    sendCommand(conn, "stop");
}
void reqClear(MpdConnection* conn)
{
    sendCommand(conn, "clear");
}
void reqCurrentSong(MpdConnection* conn)
{
    sendCommand(conn, "currentsong");
}
void reqStatus(MpdConnection* conn)
{
    sendCommand(conn, "status");
}
// The value is sent as given, with no clamping to a percentage range.
void reqSetVol(MpdConnection* conn, int percent)
{
    sendCommand(conn, "setvol", {numberArg(percent)});
}
void reqRandom(MpdConnection* conn, int on)
{
    sendCommand(conn, "random", {numberArg(on)});
}
void reqRepeat(MpdConnection* conn, int on)
{
    sendCommand(conn, "repeat", {numberArg(on)});
}
// A null path is sent as an empty argument. The job number in the reply can be read with
// linkReadUpdateJob.
void reqUpdate(MpdConnection* conn, const char* path)
{
    sendCommand(conn, "update", {textArg(path)});
}
// Takes a playlist position; reqSeekId does the same with a song id. The two numbers are not
// interchangeable, since a song's position changes when the queue is reordered while its id stays.
void reqSeek(MpdConnection* conn, int position, int seconds)
{
    sendCommand(conn, "seek", {numberArg(position), numberArg(seconds)});
}
void reqMoveId(MpdConnection* conn, int songId, int toPosition)
{
    sendCommand(conn, "moveid", {numberArg(songId), numberArg(toPosition)});
}
void reqMove(MpdConnection* conn, int fromPosition, int toPosition)
{
    sendCommand(conn, "move", {numberArg(fromPosition), numberArg(toPosition)});
}
void reqPause(MpdConnection* conn, int pause)
{
    sendCommand(conn, "pause", {numberArg(pause)});
}
void reqPlay(MpdConnection* conn, int position)
{
    sendCommand(conn, "play", {numberArg(position)});
}
void reqRm(MpdConnection* conn, const char* playlistName)
{
    sendCommand(conn, "rm", {textArg(playlistName)});
}
void reqLoad(MpdConnection* conn, const char* playlistName)
{
    sendCommand(conn, "load", {textArg(playlistName)});
}
void reqSave(MpdConnection* conn, const char* playlistName)
{
    sendCommand(conn, "save", {textArg(playlistName)});
}

void reqDelete(MpdConnection* conn, int position)
{
    // The daemon reads a negative position as "the whole playlist".
    if (position < 0) {
        // Nothing is sent in this case, so there is no new reply to read; the caller learns of it
        // from errorKind.
        linkSetError(conn, ErrProtocol, "negative playlist position");
        return;
    }
    sendCommand(conn, "delete", {numberArg(position)});
}

void reqAdd(MpdConnection* conn, const char* path)
{
    sendCommand(conn, "add", {textArg(path)});
}

void reqList(MpdConnection* conn, int table, const char* artist)
{
    // The word goes out unquoted, as it comes from this fixed choice. ListTableAlbum with artist
    // "X" sends: list album artist "X". Any other table value is refused before something is sent.
    const char* word = table == ListTableArtist ? "artist" : table == ListTableAlbum ? "album" : nullptr;
    if (!word) {
        linkSetError(conn, ErrProtocol, "unknown table for list");
        return;
    }
    // The artist goes in as a filter ("artist" and its name): a bare text would
    // be read as a filter expression when it begins with "(".
    if (artist)
        sendListingCommand(conn, "list", {word, "artist", textArg(artist)});
    else
        sendListingCommand(conn, "list", {word});
}

void reqLsInfo(MpdConnection* conn, const char* path)
{
    sendListingCommand(conn, "lsinfo", {textArg(path)});
}
void reqListAllInfo(MpdConnection* conn, const char* path)
{
    sendListingCommand(conn, "listallinfo", {textArg(path)});
}
void reqListAll(MpdConnection* conn, const char* path)
{
    sendListingCommand(conn, "listall", {textArg(path)});
}
void reqPlaylistInfo(MpdConnection* conn, int position)
{
    // One position is a single lookup; -1 lists the whole queue.
    if (position < 0)
        sendListingCommand(conn, "playlistinfo", {numberArg(position)});
    else
        sendCommand(conn, "playlistinfo", {numberArg(position)});
}

int reqAddId(MpdConnection* conn, const char* path)
{
    sendCommand(conn, "addid", {textArg(path)});
    // Without this check the code below would look for an "Id" line in a reply that was never
    // requested.
    if (conn->errorKind != ErrNone)
        return -1; // not sent
    // Reads only as far as the "Id" line, so the end of the reply is still unread and the caller
    // has to call linkFinish. A reply without that line, such as a refused path, gives null here
    // and -1 as the result.
    char* id = linkNextValue(conn, "Id");
    int songId = id ? mpdParseInt(id) : -1;
    free(id);
    return songId;
}

void reqTagTypes(MpdConnection* conn)
{
    sendListingCommand(conn, "tagtypes");
}
void reqUrlHandlers(MpdConnection* conn)
{
    sendListingCommand(conn, "urlhandlers");
}
void reqCommands(MpdConnection* conn)
{
    sendListingCommand(conn, "commands");
}
void reqNotCommands(MpdConnection* conn)
{
    sendListingCommand(conn, "notcommands");
}
void reqOutputs(MpdConnection* conn)
{
    sendListingCommand(conn, "outputs");
}
void reqShuffle(MpdConnection* conn)
{
    sendCommand(conn, "shuffle");
}
void reqStats(MpdConnection* conn)
{
    sendCommand(conn, "stats");
}
void reqDisableOutput(MpdConnection* conn, int outputId)
{
    sendCommand(conn, "disableoutput", {numberArg(outputId)});
}
void reqEnableOutput(MpdConnection* conn, int outputId)
{
    sendCommand(conn, "enableoutput", {numberArg(outputId)});
}
void reqCrossfade(MpdConnection* conn, int seconds)
{
    sendCommand(conn, "crossfade", {numberArg(seconds)});
}
// Sends a signed change, so -5 lowers the volume by 5; reqSetVol sets an absolute value instead.
void reqVolume(MpdConnection* conn, int change)
{
    sendCommand(conn, "volume", {numberArg(change)});
}
void reqPlayId(MpdConnection* conn, int songId)
{
    sendCommand(conn, "playid", {numberArg(songId)});
}
void reqDeleteId(MpdConnection* conn, int songId)
{
    sendCommand(conn, "deleteid", {numberArg(songId)});
}
// Sent as a request for a single record, so the whole reply has to end within one time-out.
void reqPlaylistId(MpdConnection* conn, int songId)
{
    sendCommand(conn, "playlistid", {numberArg(songId)});
}
void reqSeekId(MpdConnection* conn, int songId, int seconds)
{
    sendCommand(conn, "seekid", {numberArg(songId), numberArg(seconds)});
}
void reqSwapId(MpdConnection* conn, int songId1, int songId2)
{
    sendCommand(conn, "swapid", {numberArg(songId1), numberArg(songId2)});
}
void reqSwap(MpdConnection* conn, int position1, int position2)
{
    sendCommand(conn, "swap", {numberArg(position1), numberArg(position2)});
}
// The version to pass is the one kept from an earlier MpdStatus::playlist; the changed songs are
// then read with linkNextEntity.
void reqPlChanges(MpdConnection* conn, int64_t playlistVersion)
{
    sendListingCommand(conn, "plchanges", {numberArg(playlistVersion)});
}
// The reply gives "cpos" and "Id" lines instead of full songs, so linkNextEntity returns songs
// with a position and an id but a null file.
void reqPlChangesPosId(MpdConnection* conn, int64_t playlistVersion)
{
    sendListingCommand(conn, "plchangesposid", {numberArg(playlistVersion)});
}
// Empties the named stored playlist, whereas reqClear empties the queue.
void reqPlaylistClear(MpdConnection* conn, const char* playlistName)
{
    sendCommand(conn, "playlistclear", {textArg(playlistName)});
}
void reqListPlaylist(MpdConnection* conn, const char* playlistName)
{
    sendListingCommand(conn, "listplaylist", {textArg(playlistName)});
}
void reqListPlaylistInfo(MpdConnection* conn, const char* playlistName)
{
    sendListingCommand(conn, "listplaylistinfo", {textArg(playlistName)});
}
// The password is escaped like other texts, so quotes and backslashes in it reach the daemon
// unchanged.
void reqPassword(MpdConnection* conn, const char* password)
{
    sendCommand(conn, "password", {textArg(password)});
}
void reqPlaylistDelete(MpdConnection* conn, const char* playlistName, int position)
{
    sendCommand(conn, "playlistdelete", {textArg(playlistName), numberArg(position)});
}
// Both positions count within the named stored playlist, not within the queue as in reqMove.
void reqPlaylistMove(MpdConnection* conn, const char* playlistName, int fromPosition, int toPosition)
{
    sendCommand(
        conn, "playlistmove", {textArg(playlistName), numberArg(fromPosition), numberArg(toPosition)});
}
void reqPlaylistAdd(MpdConnection* conn, const char* playlistName, const char* path)
{
    sendCommand(conn, "playlistadd", {textArg(playlistName), textArg(path)});
}
// The order matters: the existing name goes first, the new one second.
void reqRename(MpdConnection* conn, const char* fromName, const char* toName)
{
    sendCommand(conn, "rename", {textArg(fromName), textArg(toName)});
}
