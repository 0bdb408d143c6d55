// Readers that turn the lines of a reply into records or single values.
// Each returns a new record or malloc'd text owned by the caller, or null at
// the end of the reply or on a failure (told apart only by errorKind).
#pragma once

#include "mpdclient/MpdConnection.h"
#include "mpdclient/MpdRecords.h"

// Next entry of "lsinfo", "listall", "listallinfo", "playlistinfo",
// "currentsong", "plchanges", "plchangesposid"; null at the end.
MpdEntity* linkNextEntity(MpdConnection* conn);
MpdStatus* linkReadStatus(MpdConnection* conn);
// Sends "status", reads the reply into a new record and finishes it: the
// caller owns the record (statusFree); null when none came.
MpdStatus* requestStatus(MpdConnection* conn);
MpdStats* linkReadStats(MpdConnection* conn);
MpdOutput* linkReadOutput(MpdConnection* conn);
MpdSearchCount* linkReadCount(MpdConnection* conn);

// Next value of that key (exact, case-sensitive), malloc'd; free it with free().
char* linkNextValue(MpdConnection* conn, const char* key);
char* linkNextTagType(MpdConnection* conn);
char* linkNextHandler(MpdConnection* conn);
char* linkNextCommandName(MpdConnection* conn);
char* linkNextAlbum(MpdConnection* conn);
char* linkNextArtist(MpdConnection* conn);
// Values of a tag (MpdTag 0..11; TagFilename reads "file"); null for any other tag.
char* linkNextTag(MpdConnection* conn, int tag);
// Job number of the "updating_db" line of an "update" reply, 0 when none.
int linkReadUpdateJob(MpdConnection* conn);
