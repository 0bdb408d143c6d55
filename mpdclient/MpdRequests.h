// One function per protocol command: each builds and sends one request line
// and returns without reading the reply (read it with a reader, or drop it
// with linkFinish). The outcome is in the connection's errorKind.
//
// Text arguments are sent quoted, with a backslash before every backslash and
// double quote. A text holding a newline or a carriage return, a negative
// playlist position for "delete" and a line longer than the daemon accepts
// are refused with ErrProtocol and nothing is sent.
#pragma once

#include <cstdint>
#include <string>

#include "mpdclient/MpdConnection.h"

// Tables that reqList lists.
enum MpdListTable : int {
    ListTableArtist = 0,
    ListTableAlbum = 1,
};

// The text with a backslash put before every backslash and double quote.
std::string quoteArg(const char* text);

// Requests the player calls.
void reqKill(MpdConnection* conn);
void reqPrevious(MpdConnection* conn);
void reqNext(MpdConnection* conn);
void reqStop(MpdConnection* conn);
void reqClear(MpdConnection* conn);
void reqCurrentSong(MpdConnection* conn);
void reqStatus(MpdConnection* conn);
void reqSetVol(MpdConnection* conn, int percent);
void reqRandom(MpdConnection* conn, int on);
void reqRepeat(MpdConnection* conn, int on);
void reqUpdate(MpdConnection* conn, const char* path); // "" = the whole library
void reqSeek(MpdConnection* conn, int position, int seconds);
void reqMoveId(MpdConnection* conn, int songId, int toPosition);
void reqMove(MpdConnection* conn, int fromPosition, int toPosition);
void reqPause(MpdConnection* conn, int pause);
void reqPlay(MpdConnection* conn, int position);
void reqRm(MpdConnection* conn, const char* playlistName);
void reqLoad(MpdConnection* conn, const char* playlistName);
void reqSave(MpdConnection* conn, const char* playlistName);
void reqDelete(MpdConnection* conn, int position);
void reqAdd(MpdConnection* conn, const char* path); // "/" = everything
// Lists a table (MpdListTable); with a text, only the entries of that artist.
void reqList(MpdConnection* conn, int table, const char* artist);
void reqLsInfo(MpdConnection* conn, const char* path);
void reqListAllInfo(MpdConnection* conn, const char* path); // "" = the whole library
void reqListAll(MpdConnection* conn, const char* path); // "" = the whole library
void reqPlaylistInfo(MpdConnection* conn, int position); // -1 = the whole playlist
// Adds a song; returns its new id, or -1 when none came. Finish the reply with linkFinish.
int reqAddId(MpdConnection* conn, const char* path);

// Requests the client also offers.
void reqTagTypes(MpdConnection* conn);
void reqUrlHandlers(MpdConnection* conn);
void reqCommands(MpdConnection* conn);
void reqNotCommands(MpdConnection* conn);
void reqOutputs(MpdConnection* conn);
void reqShuffle(MpdConnection* conn);
void reqStats(MpdConnection* conn);
void reqDisableOutput(MpdConnection* conn, int outputId);
void reqEnableOutput(MpdConnection* conn, int outputId);
void reqCrossfade(MpdConnection* conn, int seconds);
void reqVolume(MpdConnection* conn, int change);
void reqPlayId(MpdConnection* conn, int songId);
void reqDeleteId(MpdConnection* conn, int songId);
void reqPlaylistId(MpdConnection* conn, int songId);
void reqSeekId(MpdConnection* conn, int songId, int seconds);
void reqSwapId(MpdConnection* conn, int songId1, int songId2);
void reqSwap(MpdConnection* conn, int position1, int position2);
void reqPlChanges(MpdConnection* conn, int64_t playlistVersion);
void reqPlChangesPosId(MpdConnection* conn, int64_t playlistVersion);
void reqPlaylistClear(MpdConnection* conn, const char* playlistName);
void reqListPlaylist(MpdConnection* conn, const char* playlistName);
void reqListPlaylistInfo(MpdConnection* conn, const char* playlistName);
void reqPassword(MpdConnection* conn, const char* password);
void reqPlaylistDelete(MpdConnection* conn, const char* playlistName, int position);
void reqPlaylistMove(MpdConnection* conn, const char* playlistName, int fromPosition, int toPosition);
void reqPlaylistAdd(MpdConnection* conn, const char* playlistName, const char* path);
void reqRename(MpdConnection* conn, const char* fromName, const char* toName);
