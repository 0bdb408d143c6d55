#pragma once

#include <atomic>
#include <string>
#include <utility>
#include <vector>

struct MpdConnection;
struct MpdSong;
struct SDL_mutex;
struct sqlite3;
struct sqlite3_stmt;

// One song of a song query: (title, path).
using SongRow = std::pair<std::string, std::string>;

// The program's local copy of the daemon's song list, kept in the SQLite
// file "songdb" (one table `songs`: path, album, title, artist, genre), from
// which the library lists genres, artists, albums and songs quickly.
//
// main builds the one instance at start-up and keeps it for the whole run.
// The queries run on main's thread and throw std::runtime_error ("sql
// error: ...") when the database fails; update() runs on the rebuild thread
// and never throws. The two share the one database handle, which is opened
// in SQLite's serialized mode for that; on top of it a lock of this object's
// own keeps a query whole while the rebuild changes the table, so that a
// rollback or an index rebuild never cuts into a query that is under way.
class SongDb {
public:
    // Opens the database file (SQLite creates an empty file when it is
    // missing) and creates the table and its indexes where they are missing.
    // On failure prints "unable to open db" and keeps no handle; every query
    // then fails. `file` is a seam for tests.
    SongDb(const std::string& host, int port, int timeout, const std::string& file = "songdb");
    ~SongDb();
    SongDb(const SongDb&) = delete;
    SongDb& operator=(const SongDb&) = delete;

    // Song rows of a genre; with a non-empty album only those of that album.
    std::vector<SongRow> songsByGenreAlbum(const std::string& genre, const std::string& album);
    // Distinct albums of a genre, sorted.
    std::vector<std::string> albumsByGenre(const std::string& genre);
    // Distinct genres, artists, albums, sorted; a non-empty filter is an SQL
    // LIKE pattern that the value must match.
    std::vector<std::string> genres(const std::string& filter);
    std::vector<std::string> artists(const std::string& filter);
    std::vector<std::string> albums(const std::string& filter);
    // Every song, by title.
    std::vector<SongRow> allSongs();
    // The songs of an artist, by title.
    std::vector<SongRow> songsByArtist(const std::string& artist);
    // The songs inside a folder and its subfolders, by title: paths that
    // begin, byte for byte, with the folder followed by "/". An empty folder
    // is the whole library.
    std::vector<SongRow> songsByPathPrefix(const std::string& path);
    // The songs of an album; with a non-empty artist only that artist's.
    std::vector<SongRow> songsByAlbumArtist(const std::string& album, const std::string& artist);

    // Refills the table from the daemon's full listing, on its own daemon
    // connection: waits while the daemon updates its own database, then
    // replaces every row in one transaction. A listing that fails or a
    // database error keeps the old rows. Reports on standard output only.
    void update();
    // Ends a rebuild (the program is quitting), from any thread: a wait for
    // the daemon gives up, and a read on the rebuild's connection (a listing
    // may take long, or never end) fails at once, keeping the old rows.
    void requestStop();

    // The value with every double quote replaced by an apostrophe.
    static std::string escapeQuotes(const std::string& value);
    // The values stored for a song, in the table's column order.
    struct StoredSong {
        std::string path, album, title, artist, genre;
    };
    static StoredSong storedValues(const MpdSong& song);

    MpdConnection* connection = nullptr;  // the rebuild's own; open only while a rebuild runs
    sqlite3* db = nullptr;                // null when opening failed
    std::atomic<bool> updating{false};    // a rebuild runs; main reads it without the lock
    std::string host;
    int port = 0;
    int timeout = 0;  // seconds
    int retryWaitMs = 5000;  // pause between two looks at the daemon (tests shorten it)
    std::atomic<bool> stopRequested{false};

    // The result lists the queries fill; one pair for the program, touched
    // only by main's thread.
    static std::vector<SongRow> songRows;
    static std::vector<std::string> valueRows;

private:
    SDL_mutex* statementLock = nullptr;  // a whole query, or one statement of the rebuild
    SDL_mutex* connectionLock = nullptr;  // `connection` while requestStop may reach it from another thread

    std::vector<SongRow> querySongs(const std::string& statement,
                                    const std::vector<std::string>& parameters);
    std::vector<std::string> queryValues(const std::string& statement,
                                         const std::vector<std::string>& parameters);
    // Runs one statement with bound text parameters, each row through `collect`.
    void runQuery(const std::string& statement, const std::vector<std::string>& parameters,
                  void (*collect)(sqlite3_stmt*));
    static void collectSongRow(sqlite3_stmt* row);
    static void collectValueRow(sqlite3_stmt* row);
    std::vector<std::string> distinctValues(const std::string& column, const std::string& filter);
    // Songs whose column equals the value and, when narrowValue is not
    // empty, whose narrowColumn equals that too; in the database's order.
    std::vector<SongRow> songsWhereEqual(const std::string& column, const std::string& value,
                                         const std::string& narrowColumn, const std::string& narrowValue);

    // Steps of update().
    void reconnect();
    void replaceConnection(MpdConnection* next);  // closes the old one
    bool waitForDaemon();  // false: the program is quitting
    bool copyListing();    // false: nothing changed in the table
    // Runs SQL of its own (the layout, the rebuild); prints "sql error: " and
    // the message on failure.
    bool exec(const std::string& statement, std::string* message = nullptr);
    // Inserts one song with the prepared insert; false with the message on failure.
    bool insertRow(sqlite3_stmt* insert, const MpdSong& song, std::string* message);
    std::string insertScratch[5];  // insertRow's escaped texts, kept for their buffers
    bool pause(int milliseconds);      // false: the program is quitting
    void endUpdate();
};
