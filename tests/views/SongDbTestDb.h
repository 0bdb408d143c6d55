/*
 * Ties one SQLite connection to the lifetime of one object: the constructor opens it and, unless
 * told otherwise, runs the schema text through exec, and the destructor closes it. The row helpers
 * need a songs table, so a database made without one must get it through exec first. Rows come
 * back as plain strings that a test can compare whole. A failed open, prepare or exec is recorded
 * as a gtest failure, not thrown, so the calling test carries on.
 */
#pragma once

// A scratch directory holding a "songdb" file for the song-database tests,
// with the run layout's table, and plain SQL access to its rows.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace songdbtest {

// path, album, title, artist, genre; a null pointer stands for SQL NULL.
struct Row {
    const char* path;
    const char* album;
    const char* title;
    const char* artist;
    const char* genre;
};

// The layout's table and indexes, as the run directory gets them.
inline std::string layoutSchema()
{
    std::ifstream in(std::string(TARVU_SOURCE_DIR) + "/assets/songdb.sql");
    std::stringstream text;
    text << in.rdbuf();
    // A file that can't be opened leaves the text empty, and the fallback then gives the five
    // columns without any index.
    if (!text.str().empty()) return text.str();
    return "create table songs (path text, album text, title text, artist text, genre text);";
}

class ScratchDb {
public:
    explicit ScratchDb(bool withTable = true)
    {
        // mkdtemp writes the final name over the X's, so this must be a writable array.
        char pattern[] = "/tmp/tarvu-songdb-XXXXXX";
        const char* made = mkdtemp(pattern);
        EXPECT_NE(made, nullptr);
        dir = made ? made : "/tmp";
        file = dir + "/songdb";
        EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        if (withTable) exec(layoutSchema());
    }
    ~ScratchDb()
    {
        sqlite3_close(db);
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    ScratchDb(const ScratchDb&) = delete;
    ScratchDb& operator=(const ScratchDb&) = delete;

    // Runs every statement in the string, so a schema with a table and its indexes needs just one
    // call.
    void exec(const std::string& sql)
    {
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
            << (error ? error : "") << " in " << sql;
        sqlite3_free(error);
    }

    void insert(const std::vector<Row>& rows)
    {
        sqlite3_stmt* statement = nullptr;
        // No columns are named, so the table must have exactly five, in Row's order.
        ASSERT_EQ(sqlite3_prepare_v2(db, "insert into songs values (?1, ?2, ?3, ?4, ?5)", -1, &statement,
                                     nullptr),
                  SQLITE_OK);
        for (const Row& row : rows) {
            const char* values[] = {row.path, row.album, row.title, row.artist, row.genre};
            for (int i = 0; i < 5; ++i) {
                if (values[i])
                    sqlite3_bind_text(statement, i + 1, values[i], -1, SQLITE_TRANSIENT);
                else
                    sqlite3_bind_null(statement, i + 1);
            }
            EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE);
            // A stepped statement must be reset before it can be bound again; old bindings
            // survive, but all five are replaced for each row.
            sqlite3_reset(statement);
        }
        sqlite3_finalize(statement);
    }

    // Every row, each as "path|album|title|artist|genre", sorted by path.
    std::vector<std::string> rows()
    {
        std::vector<std::string> all;
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, "select path, album, title, artist, genre from songs order by path",
                                     -1, &statement, nullptr),
                  SQLITE_OK);
        // The prepare check doesn't return, so a null statement has to be caught here.
        while (statement && sqlite3_step(statement) == SQLITE_ROW) {
            std::string line;
            for (int i = 0; i < 5; ++i) {
                const unsigned char* text = sqlite3_column_text(statement, i);
                // A row with path "a.mp3", null album and title "T" starts "a.mp3|<null>|T".
                line += (i ? "|" : "") + std::string(text ? reinterpret_cast<const char*>(text) : "<null>");
            }
            all.push_back(line);
        }
        sqlite3_finalize(statement);
        return all;
    }

    // The first column of every row of a query.
    std::vector<std::string> rowsOf(const std::string& query)
    {
        std::vector<std::string> all;
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, query.c_str(), -1, &statement, nullptr), SQLITE_OK) << query;
        while (statement && sqlite3_step(statement) == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(statement, 0);
            all.push_back(text ? reinterpret_cast<const char*>(text) : "<null>");
        }
        sqlite3_finalize(statement);
        return all;
    }

    // The statements of the table's own indexes, sorted.
    std::vector<std::string> indexStatements()
    {
        // Indexes SQLite makes itself for unique or primary key constraints have null sql and are
        // left out.
        return rowsOf("select sql from sqlite_master where type = 'index' and sql is not null order by sql");
    }

    std::string dir;
    std::string file;
    sqlite3* db = nullptr;
};

}  // namespace songdbtest
