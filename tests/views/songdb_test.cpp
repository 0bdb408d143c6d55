// The song database's queries over a small fixture database.

#include "views/SongDb.h"

#include "SongDbTestDb.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using songdbtest::Row;
using songdbtest::ScratchDb;

namespace {

// Both kinds of quote, a semicolon and SQL words in one value. It serves as a stored artist and as
// a query argument, so a query that pasted its argument straight into the SQL text would fail on
// it or change meaning.
const std::string kQuoted = "It's \"quoted\"; drop table songs";

// gtest builds a new fixture object for each test, so every TEST_F below starts from the same
// eight rows whatever an earlier test did.
class SongDbQueries : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each row gives path, album, title, artist and genre. The rows are near misses of one
        // another: "rock/lively" starts with "rock/live", "Rock/live" differs from it only in
        // case, and "100a_pure" would match "100%_pure" if that were read as a LIKE pattern.
        // Insertion order counts too, because some queries are expected to return Zeta before
        // Alpha. Changing a row changes the expected lists of several tests.
        scratch.insert({
            {"rock/live/01.ogg", "Live", "Zeta", "Band A", "Rock"},
            {"rock/live/02.ogg", "Live", "Alpha", "Band A", "Rock"},
            {"rock/lively/01.ogg", "Lively", "Beta", "Band B", "Rock'n'roll"},
            {"Rock/live/03.ogg", "Live", "Gamma", "Band A", "rock"},
            {"100%_pure/x.ogg", "Pure", "Delta", kQuoted.c_str(), "title"},
            {"100a_pure/y.ogg", "Pure2", "Eps", "--Unknown--", "--Unknown--"},
            {"misc/empty.ogg", "--Unknown--", "", "--Unknown--", "Jazz"},
            {"misc/null.ogg", "Nulls", nullptr, "N", nullptr},
        });
    }

    // Must stay declared before songDb, whose initializer reads scratch.file. Members are
    // destroyed in reverse order, so songDb also goes first.
    ScratchDb scratch;
    // Constructed before SetUp inserts the rows, so the tests also rely on songDb seeing what
    // another connection writes after it was opened.
    SongDb songDb{"127.0.0.1", 6601, 5, scratch.file};
};

using Values = std::vector<std::string>;
using Songs = std::vector<SongRow>;

TEST_F(SongDbQueries, ValueQueries)
{
    struct Case {
        const char* what;
        std::function<Values(SongDb&)> query;
        Values expected;
    };
    // Byte order puts "--Unknown--" before the letters and "Rock" before "rock"; the leading "" is
    // the NULL genre of misc/null.ogg. The filters of genres, artists and albums are LIKE
    // patterns, and an empty one selects everything. "Roc_" finds "Rock" and "rock" but not
    // "Rock'n'roll", which is longer than four characters. albumsByGenre compares with equality
    // instead, so "Rock%" finds nothing. SQL reads a double-quoted word as a column name first,
    // which is why a genre called "title" has its own case.
    const Case cases[] = {
        {"every genre once, byte order, NULL as empty", [](SongDb& d) { return d.genres(""); },
         {"", "--Unknown--", "Jazz", "Rock", "Rock'n'roll", "rock", "title"}},
        {"LIKE ignores ASCII case", [](SongDb& d) { return d.genres("R%"); }, {"Rock", "Rock'n'roll", "rock"}},
        {"rock* typed, rock% given", [](SongDb& d) { return d.genres("rock%"); },
         {"Rock", "Rock'n'roll", "rock"}},
        {"_ matches one character", [](SongDb& d) { return d.genres("Roc_"); }, {"Rock", "rock"}},
        {"filter with quotes and a semicolon", [](SongDb& d) { return d.artists("%\"quoted\"; drop%"); },
         {kQuoted}},
        {"every artist", [](SongDb& d) { return d.artists(""); },
         {"--Unknown--", "Band A", "Band B", kQuoted, "N"}},
        {"every album", [](SongDb& d) { return d.albums(""); },
         {"--Unknown--", "Live", "Lively", "Nulls", "Pure", "Pure2"}},
        {"album filter with _", [](SongDb& d) { return d.albums("Pure_"); }, {"Pure2"}},
        {"filter that matches nothing", [](SongDb& d) { return d.albums("x%"); }, {}},
        {"albums of a genre, exact case", [](SongDb& d) { return d.albumsByGenre("Rock"); }, {"Live"}},
        {"a genre named like a column is text", [](SongDb& d) { return d.albumsByGenre("title"); }, {"Pure"}},
        {"no LIKE in equality", [](SongDb& d) { return d.albumsByGenre("Rock%"); }, {}},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, and the text of the case tells which row
    // failed.
    for (const Case& c : cases) EXPECT_EQ(c.query(songDb), c.expected) << c.what;
}

TEST_F(SongDbQueries, SongQueries)
{
    struct Case {
        const char* what;
        std::function<Songs(SongDb&)> query;
        Songs expected;
    };
    const Songs rockLive = {{"Zeta", "rock/live/01.ogg"}, {"Alpha", "rock/live/02.ogg"}};
    // Two orders are expected here. Queries by genre or by album give insertion order, so Zeta
    // comes before Alpha, while those by artist or by folder sort by title. A folder matches only
    // where a slash follows it: "rock/live" leaves out rock/lively/01.ogg, and "misc/empty.ogg"
    // does not match itself. Folder case counts, so "rock" never brings in Rock/live/03.ogg. An
    // empty album or artist means no restriction on that column.
    const Case cases[] = {
        {"genre, all albums", [](SongDb& d) { return d.songsByGenreAlbum("Rock", ""); }, rockLive},
        {"genre and album", [](SongDb& d) { return d.songsByGenreAlbum("Rock", "Live"); }, rockLive},
        {"genre compared exactly", [](SongDb& d) { return d.songsByGenreAlbum("rock", "Live"); },
         {{"Gamma", "Rock/live/03.ogg"}}},
        {"album of another genre", [](SongDb& d) { return d.songsByGenreAlbum("Rock", "Lively"); }, {}},
        {"artist by title", [](SongDb& d) { return d.songsByArtist("Band A"); },
         {{"Alpha", "rock/live/02.ogg"}, {"Gamma", "Rock/live/03.ogg"}, {"Zeta", "rock/live/01.ogg"}}},
        {"artist with quotes and a semicolon", [](SongDb& d) { return d.songsByArtist(kQuoted); },
         {{"Delta", "100%_pure/x.ogg"}}},
        {"album, any artist", [](SongDb& d) { return d.songsByAlbumArtist("Live", ""); },
         {{"Zeta", "rock/live/01.ogg"}, {"Alpha", "rock/live/02.ogg"}, {"Gamma", "Rock/live/03.ogg"}}},
        {"album of one artist", [](SongDb& d) { return d.songsByAlbumArtist("Pure", kQuoted); },
         {{"Delta", "100%_pure/x.ogg"}}},
        {"album of another artist", [](SongDb& d) { return d.songsByAlbumArtist("Live", "Band B"); }, {}},
        {"folder: not its sibling, not another case",
         [](SongDb& d) { return d.songsByPathPrefix("rock/live"); },
         {{"Alpha", "rock/live/02.ogg"}, {"Zeta", "rock/live/01.ogg"}}},
        {"folder with % and _ taken literally", [](SongDb& d) { return d.songsByPathPrefix("100%_pure"); },
         {{"Delta", "100%_pure/x.ogg"}}},
        {"parent folder takes its subfolders", [](SongDb& d) { return d.songsByPathPrefix("rock"); },
         {{"Alpha", "rock/live/02.ogg"}, {"Beta", "rock/lively/01.ogg"}, {"Zeta", "rock/live/01.ogg"}}},
        {"a file name is no folder", [](SongDb& d) { return d.songsByPathPrefix("misc/empty.ogg"); }, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.query(songDb), c.expected) << c.what;
}

TEST_F(SongDbQueries, EverySongByTitleWithEmptyTitles)
{
    // Both empty titles look alike in the result but differ in the table: misc/null.ogg has a NULL
    // title, which SQLite sorts before any text, even the empty string. Were they equal, ordering
    // by path would put misc/empty.ogg first.
    const Songs all = {{"", "misc/null.ogg"},          {"", "misc/empty.ogg"},   {"Alpha", "rock/live/02.ogg"},
                       {"Beta", "rock/lively/01.ogg"}, {"Delta", "100%_pure/x.ogg"}, {"Eps", "100a_pure/y.ogg"},
                       {"Gamma", "Rock/live/03.ogg"},  {"Zeta", "rock/live/01.ogg"}};
    EXPECT_EQ(songDb.allSongs(), all);
    // An empty prefix is no folder called "" but the whole collection, in the same title order.
    EXPECT_EQ(songDb.songsByPathPrefix(""), all);
}

// The result lists are static members, shared by every SongDb object, so a query has to replace
// their content and not append to it. The eight rows of allSongs must be gone once the artist
// query has found its single row.
TEST_F(SongDbQueries, ResultListsHoldOnlyTheLastQuery)
{
    songDb.allSongs();
    Songs one = songDb.songsByArtist("Band B");
    EXPECT_EQ(SongDb::songRows, one);
    // Leaves seven values behind, so the next query, which finds nothing, has something to clear.
    songDb.genres("");
    Values none = songDb.albumsByGenre("no such genre");
    EXPECT_TRUE(none.empty());
    EXPECT_TRUE(SongDb::valueRows.empty());
}

// Every query, for the failure cases.
const std::vector<std::function<void(SongDb&)>> kEveryQuery = {
    [](SongDb& d) { d.songsByGenreAlbum("g", "a"); }, [](SongDb& d) { d.albumsByGenre("g"); },
    [](SongDb& d) { d.genres(""); },                  [](SongDb& d) { d.artists("a%"); },
    [](SongDb& d) { d.albums(""); },                  [](SongDb& d) { d.allSongs(); },
    [](SongDb& d) { d.songsByArtist("a"); },          [](SongDb& d) { d.songsByPathPrefix("p"); },
    [](SongDb& d) { d.songsByAlbumArtist("a", ""); },
};

// Returns the message of the std::runtime_error that the query threw, or an empty string if it
// threw none, and puts the captured output into printed. gtest allows one stdout capture at a
// time, so a caller has to end its own capture before calling this.
std::string failureOf(const std::function<void(SongDb&)>& query, SongDb& songDb, std::string* printed)
{
    testing::internal::CaptureStdout();
    std::string thrown;
    try {
        query(songDb);
    } catch (const std::runtime_error& error) {
        thrown = error.what();
    }
    *printed = testing::internal::GetCapturedStdout();
    return thrown;
}

TEST(SongDbOpen, AnEmptyOrForeignFileGetsTheTableAndItsIndexes)
{
    // The second pass puts an unrelated table into the file first, so the setup cannot depend on
    // the file being empty.
    for (bool foreign : {false, true}) {
        ScratchDb scratch(false);
        if (foreign) scratch.exec("create table other (x text); insert into other values ('kept')");
        SongDb songDb("127.0.0.1", 6601, 5, scratch.file);
        for (size_t i = 0; i < kEveryQuery.size(); ++i) {
            std::string printed;
            EXPECT_EQ(failureOf(kEveryQuery[i], songDb, &printed), "") << "query " << i;
        }
        // The full statement text is compared, so renaming an index or changing its columns in
        // SongDb must be matched here. songs_title covers path as well as title.
        EXPECT_EQ(scratch.indexStatements(), (Values{"CREATE INDEX songs_album ON songs (album)",
                                                     "CREATE INDEX songs_artist ON songs (artist)",
                                                     "CREATE INDEX songs_genre ON songs (genre)",
                                                     "CREATE INDEX songs_title ON songs (title, path)"}));
        if (foreign) {
            EXPECT_EQ(scratch.rowsOf("select x from other"), Values{"kept"});
        }
    }
}

TEST(SongDbOpen, AFileThatIsNotADatabaseIsPrintedAndEveryQueryThrows)
{
    ScratchDb scratch(false);
    // The test's own connection is closed before the file is overwritten beneath it, and the
    // pointer is cleared so that the closed handle is not used again.
    sqlite3_close(scratch.db);
    scratch.db = nullptr;
    // The temporary stream is destroyed at the end of this statement, which flushes the 4096 bytes
    // before SongDb opens the file. They lack the header SQLite looks for. SQLite reads a file
    // lazily, so the error comes from the first access and not from opening it.
    std::ofstream(scratch.file, std::ios::trunc) << std::string(4096, 'x');
    testing::internal::CaptureStdout();
    SongDb songDb("127.0.0.1", 6601, 5, scratch.file);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "sql error: file is not a database\n");
    for (size_t i = 0; i < kEveryQuery.size(); ++i) {
        std::string printed;
        std::string thrown = failureOf(kEveryQuery[i], songDb, &printed);
        EXPECT_EQ(thrown, "sql error: file is not a database") << "query " << i;
        // A search and not a comparison, since a query may print other lines around the error.
        EXPECT_NE(printed.find(thrown + "\n"), std::string::npos) << "query " << i;
    }
}

// Another process's write lock, held for a moment: the query waits for it
// instead of failing with "database is locked".
TEST(SongDbOpen, AQueryWaitsForAShortLockOfAnotherConnection)
{
    ScratchDb scratch;
    scratch.insert({{"a.ogg", "Album", "Title", "Artist", "Rock"}});
    SongDb songDb("127.0.0.1", 6601, 5, scratch.file);
    // "exclusive" takes the lock at once, where a plain "begin" would wait for the first statement
    // that needs it. The query below therefore meets a lock that is already held.
    scratch.exec("begin exclusive");
    // The thread uses scratch by reference while the main thread works only with songDb. It must
    // be joined before scratch goes out of scope, and destroying an unjoined std::thread would end
    // the program.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        scratch.exec("commit");
    });
    std::string printed;
    // Two checks in one: a query that gave up on the lock would make failureOf return its message,
    // and wrong rows fail the inner EXPECT_EQ.
    EXPECT_EQ(failureOf([](SongDb& d) { EXPECT_EQ(d.genres(""), Values{"Rock"}); }, songDb, &printed), "");
    release.join();
}

TEST(SongDbFailures, UnopenableFileKeepsNoHandle)
{
    testing::internal::CaptureStdout();
    SongDb songDb("127.0.0.1", 6601, 5, "/nonexistent-tarvu-dir/songdb");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "unable to open db\n");
    // sqlite3_open usually hands back a handle even when it fails, so a null db shows that the
    // handle was not kept.
    EXPECT_EQ(songDb.db, nullptr);
    for (const auto& query : kEveryQuery) {
        std::string printed;
        std::string thrown = failureOf(query, songDb, &printed);
        // Searching backwards from position 0 can only match at the start, which makes this a
        // prefix test. The rest of the message is left open.
        EXPECT_EQ(thrown.rfind("sql error: ", 0), 0u) << thrown;
    }
}

TEST(SongDbFailures, AFreshObjectHasNoRebuildRunning)
{
    ScratchDb scratch;
    SongDb songDb("127.0.0.1", 6601, 5, scratch.file);
    EXPECT_EQ(songDb.connection, nullptr);
    EXPECT_FALSE(songDb.updating);
    // The constructor's third argument, 5, times 1000.
    EXPECT_EQ(songDb.retryWaitMs, 5000);
}

}  // namespace
