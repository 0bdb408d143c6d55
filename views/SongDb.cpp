#include "views/SongDb.h"

#include "core/Print.h"
#include "mpdclient/MpdClient.h"

#include "SongDbLayout.h"

#include <SDL.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

std::vector<SongRow> SongDb::songRows;
std::vector<std::string> SongDb::valueRows;

namespace {

const char* const kUnknown = "--Unknown--";
constexpr int kStopCheckMs = 20;  // how often a pause looks at the stop flag
constexpr int kBusyTimeoutMs = 2000;
// The rebuild's page cache, as SQLite counts it (negative: KiB); SQLite takes
// only what the transaction touches, some 5 MB for 20,000 songs.
constexpr int kRebuildCacheKiB = -32768;

std::string textOf(const char* text) { return text ? text : ""; }

std::string columnText(sqlite3_stmt* row, int column)
{
    const unsigned char* text = sqlite3_column_text(row, column);
    return text ? reinterpret_cast<const char*>(text) : "";
}

// Frees a prepared statement when it goes out of scope.
struct Statement {
    sqlite3_stmt* handle = nullptr;
    ~Statement() { sqlite3_finalize(handle); }
};

// Holds an SDL mutex for one scope.
struct LockHeld {
    explicit LockHeld(SDL_mutex* mutex) : mutex(mutex) { SDL_mutexP(mutex); }
    ~LockHeld() { SDL_mutexV(mutex); }
    LockHeld(const LockHeld&) = delete;
    LockHeld& operator=(const LockHeld&) = delete;
    SDL_mutex* mutex;
};

// An index of the table as the database file defines it.
struct IndexDefinition {
    std::string name;
    std::string statement;  // the "create index" that made it
};

// The indexes that the layout put on `songs` (automatic ones have no statement).
std::vector<IndexDefinition> songsIndexes(sqlite3* db)
{
    std::vector<IndexDefinition> indexes;
    Statement query;
    if (sqlite3_prepare_v2(db,
                           "select name, sql from sqlite_master"
                           " where type = 'index' and tbl_name = 'songs' and sql is not null",
                           -1, &query.handle, nullptr) != SQLITE_OK)
        return indexes;
    while (sqlite3_step(query.handle) == SQLITE_ROW)
        indexes.push_back({columnText(query.handle, 0), columnText(query.handle, 1)});
    return indexes;
}

// The value of an integer pragma, 0 when it cannot be read.
int pragmaValue(sqlite3* db, const std::string& name)
{
    Statement query;
    if (!db || sqlite3_prepare_v2(db, ("pragma " + name).c_str(), -1, &query.handle, nullptr) != SQLITE_OK)
        return 0;
    return sqlite3_step(query.handle) == SQLITE_ROW ? sqlite3_column_int(query.handle, 0) : 0;
}

// A name as an SQL identifier: in double quotes, inner ones doubled.
std::string quotedName(const std::string& name)
{
    std::string quoted = "\"";
    for (char c : name) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

}  // namespace

SongDb::SongDb(const std::string& host, int port, int timeout, const std::string& file)
    : host(host), port(port), timeout(timeout), statementLock(SDL_CreateMutex()), connectionLock(SDL_CreateMutex())
{
    // Serialized mode: the rebuild thread shares this handle with the queries.
    sqlite3* handle = nullptr;
    int result = sqlite3_open_v2(file.c_str(), &handle,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                                 nullptr);
    if (result != SQLITE_OK) {
        // SQLite hands out a handle even when opening failed; it is only good for closing.
        printLine("unable to open db");
        sqlite3_close(handle);
        return;
    }
    db = handle;
    // Another process's lock (a second reader, the rebuild's commit meeting
    // a reader) is waited for this long before a statement fails.
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // An empty file (SQLite makes one when it is missing) or a foreign
    // database gets the table and indexes; a file that is not a database
    // fails here with its message, and then at every query.
    exec(kSongDbLayout);
}

SongDb::~SongDb()
{
    linkClose(connection);
    sqlite3_close(db);
    SDL_DestroyMutex(statementLock);
    SDL_DestroyMutex(connectionLock);
}

// ---------------------------------------------------------------- queries

void SongDb::collectSongRow(sqlite3_stmt* row)
{
    SongRow song;
    for (int column = 0; column < sqlite3_column_count(row); ++column) {
        if (textOf(sqlite3_column_name(row, column)) == "path")
            song.second = columnText(row, column);
        else
            song.first = columnText(row, column);
    }
    songRows.push_back(song);
}

void SongDb::collectValueRow(sqlite3_stmt* row)
{
    int columns = sqlite3_column_count(row);
    valueRows.push_back(columns > 0 ? columnText(row, columns - 1) : "");
}

void SongDb::runQuery(const std::string& statement, const std::vector<std::string>& parameters,
                      void (*collect)(sqlite3_stmt*))
{
    auto fail = [](const std::string& why) {
        std::string message = "sql error: " + why;
        printLine(message);
        throw std::runtime_error(message);
    };
    if (!db) fail("no open song database");

    LockHeld whole(statementLock);
    Statement query;
    if (sqlite3_prepare_v2(db, statement.c_str(), -1, &query.handle, nullptr) != SQLITE_OK)
        fail(sqlite3_errmsg(db));
    for (size_t index = 0; index < parameters.size(); ++index) {
        const std::string& value = parameters[index];
        if (sqlite3_bind_text(query.handle, static_cast<int>(index) + 1, value.data(),
                              static_cast<int>(value.size()), SQLITE_STATIC) != SQLITE_OK)
            fail(sqlite3_errmsg(db));
    }
    for (;;) {
        int result = sqlite3_step(query.handle);
        if (result == SQLITE_DONE) break;
        if (result != SQLITE_ROW) fail(sqlite3_errmsg(db));
        collect(query.handle);
    }
}

std::vector<SongRow> SongDb::querySongs(const std::string& statement,
                                        const std::vector<std::string>& parameters)
{
    songRows.clear();
    runQuery(statement, parameters, collectSongRow);
    return songRows;
}

std::vector<std::string> SongDb::queryValues(const std::string& statement,
                                             const std::vector<std::string>& parameters)
{
    valueRows.clear();
    runQuery(statement, parameters, collectValueRow);
    return valueRows;
}

std::vector<std::string> SongDb::distinctValues(const std::string& column, const std::string& filter)
{
    std::string select = "select distinct(" + column + ") from songs";
    std::string order = " order by " + column;
    if (filter.empty()) return queryValues(select + order, {});
    return queryValues(select + " where " + column + " like ?1" + order, {filter});
}

std::vector<SongRow> SongDb::songsWhereEqual(const std::string& column, const std::string& value,
                                             const std::string& narrowColumn, const std::string& narrowValue)
{
    std::string statement = "select path, title from songs where " + column + " = ?1";
    std::vector<std::string> parameters{value};
    if (!narrowValue.empty()) {
        statement += " and " + narrowColumn + " = ?2";
        parameters.push_back(narrowValue);
    }
    printLine("stmt " + statement);
    return querySongs(statement, parameters);
}

std::vector<SongRow> SongDb::songsByGenreAlbum(const std::string& genre, const std::string& album)
{
    return songsWhereEqual("genre", genre, "album", album);
}

std::vector<std::string> SongDb::albumsByGenre(const std::string& genre)
{
    return queryValues("select distinct(album) from songs where genre = ?1 order by album", {genre});
}

std::vector<std::string> SongDb::genres(const std::string& filter) { return distinctValues("genre", filter); }

std::vector<std::string> SongDb::artists(const std::string& filter) { return distinctValues("artist", filter); }

std::vector<std::string> SongDb::albums(const std::string& filter) { return distinctValues("album", filter); }

std::vector<SongRow> SongDb::allSongs()
{
    std::string statement = "select path, title from songs order by title";
    printLine("stmt " + statement);
    return querySongs(statement, {});
}

std::vector<SongRow> SongDb::songsByArtist(const std::string& artist)
{
    return querySongs("select path, title from songs where artist = ?1 order by title", {artist});
}

std::vector<SongRow> SongDb::songsByPathPrefix(const std::string& path)
{
    if (path.empty()) return querySongs("select path, title from songs order by title", {});
    // Paths that begin with "folder/" are exactly those from "folder/" up to,
    // not including, "folder0" ('0' follows '/') in the byte order of the
    // default collation: no wildcards, no case folding, no sibling folders.
    std::string first = path + "/";
    std::string pastLast = path + "0";
    return querySongs("select path, title from songs where path >= ?1 and path < ?2 order by title",
                      {first, pastLast});
}

std::vector<SongRow> SongDb::songsByAlbumArtist(const std::string& album, const std::string& artist)
{
    return songsWhereEqual("album", album, "artist", artist);
}

// ---------------------------------------------------------------- rebuild

std::string SongDb::escapeQuotes(const std::string& value)
{
    std::string escaped = value;
    for (char& c : escaped)
        if (c == '"') c = '\'';
    return escaped;
}

namespace {

// The texts stored for a song, in the table's column order, each the song's
// own text where it is stored unchanged (no copy), otherwise one of
// `scratch`. Valid as long as the song and `scratch`.
using SongTexts = const char* [5];
void storedTexts(const MpdSong& song, SongTexts texts, std::string (&scratch)[5])
{
    auto stored = [&](int column, const char* text) {
        if (!std::strchr(text, '"')) {
            texts[column] = text;
            return;
        }
        scratch[column].assign(text);
        for (char& c : scratch[column])
            if (c == '"') c = '\'';
        texts[column] = scratch[column].c_str();
    };
    auto tagOrUnknown = [&](int column, const char* tag) { stored(column, tag && *tag ? tag : kUnknown); };
    const char* path = song.file ? song.file : "";
    texts[0] = path;
    tagOrUnknown(1, song.album);
    if (song.title && *song.title) {
        stored(2, song.title);
    } else {
        const char* slash = std::strrchr(path, '/');
        stored(2, slash ? slash + 1 : path);
    }
    tagOrUnknown(3, song.artist);
    tagOrUnknown(4, song.genre);
}

}  // namespace

SongDb::StoredSong SongDb::storedValues(const MpdSong& song)
{
    SongTexts texts;
    std::string scratch[5];
    storedTexts(song, texts, scratch);
    return {texts[0], texts[1], texts[2], texts[3], texts[4]};
}

void SongDb::update()
{
    updating = true;
    reconnect();
    bool stopped = !waitForDaemon();
    bool updated = false;
    if (!stopped) {
        printLine("updating song db");
        updated = copyListing();
    }
    endUpdate();
    if (updated) printLine("updated song db");
    if (!updated && stopRequested) printLine("song db update stopped");
}

void SongDb::reconnect()
{
    // Opened outside the lock: a stop must not wait for a greeting.
    replaceConnection(linkOpen(host.c_str(), port, static_cast<float>(timeout)));
}

void SongDb::replaceConnection(MpdConnection* next)
{
    LockHeld one(connectionLock);
    linkClose(connection);
    connection = next;
    if (stopRequested) linkInterrupt(connection);  // asked for while it opened
}

void SongDb::requestStop()
{
    stopRequested = true;
    LockHeld one(connectionLock);
    linkInterrupt(connection);
}

void SongDb::endUpdate()
{
    updating = false;
    replaceConnection(nullptr);
}

bool SongDb::pause(int milliseconds)
{
    for (int waited = 0; waited < milliseconds; waited += kStopCheckMs) {
        if (stopRequested) return false;
        SDL_Delay(static_cast<Uint32>(std::min(kStopCheckMs, milliseconds - waited)));
    }
    return !stopRequested;
}

bool SongDb::waitForDaemon()
{
    int failures = 0;  // consecutive looks without a status
    for (;;) {
        if (stopRequested) return false;
        MpdStatus* status = nullptr;
        // A connection that never connected keeps its connect error for the message.
        if (connection->sock >= 0) {
            status = requestStatus(connection);
        }
        if (!status) {
            printLine("unable to get status, trying again in 5 secs...");
            if (connection->errorKind != ErrNone)
                printLine(std::string("mpd error: ") + connection->errorText);
            ++failures;
            if (!pause(retryWaitMs)) return false;
            if (failures >= 4) reconnect();
            continue;
        }
        if (status->updatingDb) {
            printLine("still updating mpd db");
            bool goOn = pause(retryWaitMs);
            statusFree(status);
            failures = 0;
            if (!goOn) return false;
            continue;
        }
        printLine("finished updating mpd db");
        statusFree(status);
        return true;
    }
}

bool SongDb::exec(const std::string& statement, std::string* message)
{
    std::string why = "no open song database";
    if (db) {
        LockHeld one(statementLock);
        char* error = nullptr;
        if (sqlite3_exec(db, statement.c_str(), nullptr, nullptr, &error) == SQLITE_OK) return true;
        why = error ? error : sqlite3_errmsg(db);
        sqlite3_free(error);
    }
    printLine("sql error: " + why);
    if (message) *message = why;
    return false;
}

bool SongDb::insertRow(sqlite3_stmt* insert, const MpdSong& song, std::string* message)
{
    // The texts outlive the step: bound without a copy. The statement is the
    // rebuild's own, so only the step needs the lock.
    SongTexts texts;
    storedTexts(song, texts, insertScratch);
    for (int index = 0; index < 5; ++index)
        sqlite3_bind_text(insert, index + 1, texts[index], -1, SQLITE_STATIC);
    LockHeld one(statementLock);
    bool done = sqlite3_step(insert) == SQLITE_DONE;
    if (!done) *message = sqlite3_errmsg(db);
    sqlite3_reset(insert);
    return done;
}

bool SongDb::copyListing()
{
    reqListAllInfo(connection, "");
    // The daemon builds the whole reply before sending it, so this read also
    // tells whether the listing came at all.
    MpdEntity* entity = linkNextEntity(connection);

    // Old rows go only together with a complete new listing: everything
    // below is one transaction, rolled back on any failure.
    auto rollBack = [this, &entity] {
        entityFree(entity);
        if (db && !sqlite3_get_autocommit(db)) exec("rollback transaction");
        return false;
    };
    // Settings of the handle for the rebuild alone, restored when it ends:
    // a page cache that holds the whole transaction, so that no page goes to
    // the file (after a sync of the journal) before the commit; freed pages
    // not zeroed first (this build's default), which would write and journal
    // every old page once more for a song list that is nothing secret.
    // Durability is untouched: the journal and its syncs stay as they are.
    struct Restore {
        SongDb* songDb;
        int cacheSize, secureDelete;
        ~Restore()
        {
            if (!songDb->db) return;
            songDb->exec("pragma cache_size = " + std::to_string(cacheSize));
            songDb->exec("pragma secure_delete = " + std::to_string(secureDelete));
        }
    } restore{this, pragmaValue(db, "cache_size"), pragmaValue(db, "secure_delete")};
    if (db) {
        exec("pragma cache_size = " + std::to_string(kRebuildCacheKiB));
        exec("pragma secure_delete = 0");
    }
    if (!exec("begin transaction")) return rollBack();
    std::string message;
    if (!exec("delete from songs", &message)) {
        printLine("unable to dele" + message);
        return rollBack();
    }

    // Building the indexes once over the new rows costs less than keeping
    // them up to date song by song; the transaction restores them on failure.
    std::vector<IndexDefinition> indexes = songsIndexes(db);
    for (const IndexDefinition& index : indexes)
        if (!exec("drop index " + quotedName(index.name))) return rollBack();

    Statement insert;  // prepared once, reset for every song
    if (sqlite3_prepare_v2(db, "insert into songs (path, album, title, artist, genre) values (?1, ?2, ?3, ?4, ?5)",
                           -1, &insert.handle, nullptr) != SQLITE_OK) {
        printLine(std::string("sql error: ") + sqlite3_errmsg(db));
        return rollBack();
    }
    int inserted = 0;
    for (; entity; entity = linkNextEntity(connection)) {
        if (entity->kind == EntitySong && entity->song) {
            if (!insertRow(insert.handle, *entity->song, &message)) {
                printLine("sql error: " + message);
                return rollBack();
            }
            ++inserted;
        }
        entityFree(entity);
    }
    if (connection->errorKind != ErrNone) {
        printLine(std::string("mpd error: ") + connection->errorText);
        printLine("song list not read to its end, song db left as it was");
        return rollBack();
    }
    for (const IndexDefinition& index : indexes)
        if (!exec(index.statement)) return rollBack();
    printLine("committing " + std::to_string(inserted) + " songs");
    if (!exec("commit transaction")) return rollBack();
    return true;
}
