/*
 * Turns the key/value lines of a reply into records or single malloc'd strings. The state shared
 * between calls is conn->pair, the last line read: a reader that meets the first line of the next
 * record leaves it there, and the next call starts from it. Status, stats and count replies run
 * through readRecord with an apply function, while entities and outputs have loops of their own
 * because several can follow each other in one reply. The request has to be sent before a reader
 * is called, and linkFinish closes the reply afterwards; requestStatus does all three steps.
 */
#include "mpdclient/MpdReaders.h"

#include <cstdlib>
#include <cstring>

#include "mpdclient/MpdInternal.h"
#include "mpdclient/MpdRequests.h"

namespace {

// Key comparison that looks at the first byte before calling strcmp: most
// keys of a listing differ there, and this runs for every line.
bool sameKey(const char* key, const char* wanted)
{
    return key[0] == wanted[0] && strcmp(key, wanted) == 0;
}

// Must list the same keys as entityFor. A key added only here would end the entity before it and
// then fail with "problem parsing song info"; one added only there would be swallowed as an
// ordinary line of the entity before it.
bool startsEntity(const char* key)
{
    return sameKey(key, "file") || sameKey(key, "directory") || sameKey(key, "playlist")
        || sameKey(key, "cpos");
}

// Makes the entity that the pair begins; null for a key that begins none.
MpdEntity* entityFor(const MpdPair* pair)
{
    MpdEntity* entity = nullptr;
    if (sameKey(pair->name, "file")) {
        entity = entityNew();
        entity->kind = EntitySong;
        entity->song = songNew();
        // The value is copied because the connection reuses the pair's text for the next line.
        entity->song->file = strdup(pair->value);
    } else if (sameKey(pair->name, "directory")) {
        entity = entityNew();
        entity->kind = EntityDirectory;
        entity->directory = dirNew();
        entity->directory->path = strdup(pair->value);
    } else if (sameKey(pair->name, "playlist")) {
        entity = entityNew();
        entity->kind = EntityStoredPlaylist;
        entity->storedPlaylist = storedPlaylistNew();
        entity->storedPlaylist->path = strdup(pair->value);
    } else if (sameKey(pair->name, "cpos")) {
        entity = entityNew();
        entity->kind = EntitySong;
        entity->song = songNew();
        // A "cpos" song has no path: "cpos: 5" followed by "Id: 12" gives pos 5, id 12 and a null
        // file.
        entity->song->pos = mpdParseInt(pair->value);
    }
    return entity;
}

struct SongTextKey {
    const char* key;
    char* MpdSong::*field;
};
struct SongNumberKey {
    const char* key;
    int MpdSong::*field;
};

// There is no row for "file", which entityFor has already stored. A new text field needs a row
// here and one in kSongTexts of MpdRecords.cpp, or it is neither freed nor deep-copied.
const SongTextKey kSongTextKeys[] = {
    {"Artist", &MpdSong::artist},
    {"Album", &MpdSong::album},
    {"Title", &MpdSong::title},
    {"Track", &MpdSong::track},
    {"Name", &MpdSong::name},
    {"Date", &MpdSong::date},
    {"Genre", &MpdSong::genre},
    {"Composer", &MpdSong::composer},
    {"Performer", &MpdSong::performer},
    {"Disc", &MpdSong::disc},
    {"Comment", &MpdSong::comment},
};
const SongNumberKey kSongNumberKeys[]
    = {{"Time", &MpdSong::time}, {"Pos", &MpdSong::pos}, {"Id", &MpdSong::id}};

// The first non-empty value of a key wins; unknown keys are ignored.
void applySongPair(MpdSong* song, const MpdPair* pair)
{
    if (pair->value[0] == '\0')
        return;
    for (const SongTextKey& text : kSongTextKeys) {
        if (sameKey(pair->name, text.key)) {
            // With two "Artist" lines "A" and "B", "A" stays; overwriting the field would also
            // leak the first copy.
            if (!(song->*text.field))
                song->*text.field = strdup(pair->value);
            return;
        }
    }
    for (const SongNumberKey& number : kSongNumberKeys) {
        if (sameKey(pair->name, number.key)) {
            // -1 is the unset mark from songNew, so a position taken from "cpos" is not replaced
            // by a later "Pos".
            if (song->*number.field == -1)
                song->*number.field = mpdParseInt(pair->value);
            return;
        }
    }
}

// Here the last value wins, unlike in applySongPair. The field must be null or malloc'd, since the
// old text is freed first.
void replaceText(char** field, const char* value)
{
    free(*field);
    *field = strdup(value);
}

// "a:b" or "a:b:c" fields: the parts after a colon count only when text follows it.
const char* afterColon(const char* text)
{
    // For "44100:16:2" this gives "16:2"; "44100:" and "44100" both give null.
    const char* colon = text ? strchr(text, ':') : nullptr;
    return colon && colon[1] != '\0' ? colon + 1 : nullptr;
}

void applyStatusPair(MpdStatus* status, const MpdPair* pair)
{
    const char* key = pair->name;
    const char* value = pair->value;
    if (sameKey(key, "volume"))
        status->volume = mpdParseInt(value);
    else if (sameKey(key, "repeat"))
        status->repeat = mpdParseInt(value);
    else if (sameKey(key, "random"))
        status->random = mpdParseInt(value);
    else if (sameKey(key, "playlistlength"))
        status->playlistLength = mpdParseInt(value);
    else if (sameKey(key, "playlist"))
        status->playlist = mpdParseInt(value);
    else if (sameKey(key, "state")) {
        // An unfamiliar word gives PlayStateUnknown (0), not -1, so linkReadStatus can still tell
        // that a state line came.
        if (sameKey(value, "play"))
            status->state = PlayStatePlay;
        else if (sameKey(value, "stop"))
            status->state = PlayStateStop;
        else if (sameKey(value, "pause"))
            status->state = PlayStatePause;
        else
            status->state = PlayStateUnknown;
    } else if (sameKey(key, "xfade"))
        status->crossfade = mpdParseInt(value);
    else if (sameKey(key, "song"))
        status->song = mpdParseInt(value);
    else if (sameKey(key, "songid"))
        status->songId = mpdParseInt(value);
    else if (sameKey(key, "time")) {
        // "83:240" gives 83 elapsed and 240 total, as mpdParseInt stops at the colon. Without a
        // total, both fields keep their old values.
        if (const char* total = afterColon(value)) {
            status->elapsedTime = mpdParseInt(value);
            status->totalTime = mpdParseInt(total);
        }
    } else if (sameKey(key, "bitrate"))
        status->bitRate = mpdParseInt(value);
    else if (sameKey(key, "audio")) {
        // Each part is parsed up to the next colon, so "44100:16:2" sets 44100, 16 and 2, while
        // "44100:16" leaves channels alone.
        if (const char* bits = afterColon(value)) {
            status->sampleRate = mpdParseInt(value);
            status->bits = mpdParseInt(bits);
            if (const char* channels = afterColon(bits))
                status->channels = mpdParseInt(channels);
        }
    } else if (sameKey(key, "updating_db"))
        status->updatingDb = mpdParseInt(value);
    else if (sameKey(key, "error"))
        replaceText(&status->error, value);
}

// Counters with no line in the reply stay at the 0 that linkReadStats starts them with; a repeated
// key takes the last value.
void applyStatsPair(MpdStats* stats, const MpdPair* pair)
{
    const struct {
        const char* key;
        int MpdStats::*field;
    } keys[] = {{"artists", &MpdStats::artists}, {"albums", &MpdStats::albums}, {"songs", &MpdStats::songs},
        {"uptime", &MpdStats::uptime}, {"db_update", &MpdStats::dbUpdate}, {"playtime", &MpdStats::playTime},
        {"db_playtime", &MpdStats::dbPlayTime}};
    for (const auto& entry : keys) {
        if (sameKey(pair->name, entry.key))
            stats->*entry.field = mpdParseInt(pair->value);
    }
}

void applyCountPair(MpdSearchCount* count, const MpdPair* pair)
{
    if (sameKey(pair->name, "songs"))
        count->songs = mpdParseInt(pair->value);
    else if (sameKey(pair->name, "playtime"))
        count->playTime = mpdParseInt(pair->value);
}

// The loop of the record readers: starts with the pending pair (or reads one)
// and applies every pair up to the first line without one. Returns false when
// a read failed on the way.
template <typename Record, typename Apply>
bool readRecordPairs(MpdConnection* conn, Record* record, Apply apply)
{
    // A pair left pending by an earlier read is applied first, not skipped.
    if (!conn->pair && linkReadPairFailed(conn))
        return false;
    while (conn->pair) {
        apply(record, conn->pair);
        // This read must come after apply because it reuses the texts of the pair. A null pair
        // without a failure is the normal end.
        if (linkReadPairFailed(conn))
            return false;
    }
    return true;
}

// The record with every pair applied, or null (record freed) when a read failed.
template <typename Record, typename Apply, typename Free>
Record* readRecord(MpdConnection* conn, Record* record, Apply apply, Free freeRecord)
{
    // The record is owned here until it is returned: a half-filled one is freed, so the caller
    // never sees it. A reply that ends without a pair counts as success and leaves the defaults in
    // place.
    if (readRecordPairs(conn, record, apply))
        return record;
    freeRecord(record);
    return nullptr;
}

} // namespace

MpdEntity* linkNextEntity(MpdConnection* conn)
{
    if (linkAtReplyEnd(conn))
        return nullptr;
    if (!conn->pair && linkReadPairFailed(conn))
        return nullptr;
    if (!conn->pair)
        return nullptr;
    MpdEntity* entity = entityFor(conn->pair);
    if (!entity) {
        linkSetError(conn, ErrProtocol, "problem parsing song info");
        return nullptr;
    }
    for (;;) {
        if (linkReadPairFailed(conn)) {
            entityFree(entity);
            return nullptr;
        }
        // The end of an entity shows only once the line after it has been read. For "file: a",
        // "Artist: X", "file: b" this call returns a with artist X and leaves "file: b" pending
        // for the next call; after the last entity the pair is null.
        if (!conn->pair || startsEntity(conn->pair->name))
            return entity;
        // Further lines of directories and stored playlists are read and dropped.
        if (entity->kind == EntitySong)
            applySongPair(entity->song, conn->pair);
    }
}

MpdStatus* linkReadStatus(MpdConnection* conn)
{
    if (linkAtReplyEnd(conn))
        return nullptr;
    MpdStatus* status = new MpdStatus {};
    status->volume = -1;
    status->playlistLength = -1;
    status->playlist = -1;
    // -1 is no MpdPlayState and applyStatusPair never stores it, so finding it after the loop
    // means that the reply had no "state" line.
    status->state = -1;
    status->crossfade = -1;
    // On failure readRecord has already freed status, so it must not be freed again here.
    if (!readRecord(conn, status, applyStatusPair, statusFree))
        return nullptr;
    if (status->state == -1) {
        linkSetError(conn, ErrProtocol, "state not found");
        statusFree(status);
        return nullptr;
    }
    return status;
}

MpdStats* linkReadStats(MpdConnection* conn)
{
    if (linkAtReplyEnd(conn))
        return nullptr;
    return readRecord(conn, new MpdStats {}, applyStatsPair, statsFree);
}

MpdSearchCount* linkReadCount(MpdConnection* conn)
{
    if (linkAtReplyEnd(conn))
        return nullptr;
    return readRecord(conn, new MpdSearchCount {}, applyCountPair, countFree);
}

MpdOutput* linkReadOutput(MpdConnection* conn)
{
    // Unlike the other readers, this one also returns null while an earlier failure is still
    // stored in the connection.
    if (linkAtReplyEnd(conn) || conn->errorKind != ErrNone)
        return nullptr;
    MpdOutput* output = new MpdOutput {-10, nullptr, 0};
    if (!conn->pair && linkReadPairFailed(conn)) {
        outputFree(output);
        return nullptr;
    }
    while (conn->pair) {
        const char* key = conn->pair->name;
        const char* value = conn->pair->value;
        if (sameKey(key, "outputid")) {
            // For "outputid: 0", "outputname: A", "outputid: 1" the first call returns output 0 at
            // the third line. The starting id of -10 lets the first "outputid" line pass this
            // test.
            if (output->id >= 0)
                return output; // begins the next output; stays pending
            output->id = mpdParseInt(value);
        } else if (sameKey(key, "outputname")) {
            replaceText(&output->name, value);
        } else if (sameKey(key, "outputenabled")) {
            output->enabled = mpdParseInt(value);
        }
        if (linkReadPairFailed(conn)) {
            outputFree(output);
            return nullptr;
        }
    }
    return output;
}

char* linkNextValue(MpdConnection* conn, const char* key)
{
    if (linkAtReplyEnd(conn))
        return nullptr;
    for (;;) {
        // Each call starts with a fresh read, so a pair still pending is passed over, as are lines
        // with other keys. Repeated calls walk through the values of a reply.
        linkReadPair(conn);
        if (!conn->pair)
            return nullptr;
        if (sameKey(conn->pair->name, key))
            return strdup(conn->pair->value);
    }
}

char* linkNextTagType(MpdConnection* conn)
{
    return linkNextValue(conn, "tagtype");
}
char* linkNextHandler(MpdConnection* conn)
{
    return linkNextValue(conn, "handler");
}
char* linkNextCommandName(MpdConnection* conn)
{
    return linkNextValue(conn, "command");
}
char* linkNextAlbum(MpdConnection* conn)
{
    return linkNextValue(conn, "Album");
}
char* linkNextArtist(MpdConnection* conn)
{
    return linkNextValue(conn, "Artist");
}

char* linkNextTag(MpdConnection* conn, int tag)
{
    if (tag < 0 || tag > TagFilename)
        return nullptr;
    // Songs carry their path under the key "file", while mpdTagNames holds "Filename" at that
    // index; the other names serve as reply keys unchanged.
    return linkNextValue(conn, tag == TagFilename ? "file" : mpdTagNames[tag]);
}

int linkReadUpdateJob(MpdConnection* conn)
{
    // The search stops at the matching line, so the caller still has to finish the reply. A failed
    // read gives 0 too; errorKind tells the two apart.
    char* value = linkNextValue(conn, "updating_db");
    int job = value ? mpdParseInt(value) : 0;
    free(value);
    return job;
}

MpdStatus* requestStatus(MpdConnection* conn)
{
    reqStatus(conn);
    MpdStatus* status = linkReadStatus(conn);
    // Runs even when no record came, so that the reply is closed before the next request.
    linkFinish(conn);
    return status;
}
