// Random and mutated reply streams through the line reader and every reader.
// Each stream ends with the fake closing the connection, so every read ends;
// the sanitizers catch any memory fault or leak on the way.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include "mpdclient/MpdClient.h"
#include "support/FakeMpd.h"

namespace {

// Feeds damaged daemon replies to the client and checks that its readers stay within bounds and
// always come to an end. kValidReplies supplies well-formed replies that mutate damages with
// kFragments, while randomBytes builds streams with no structure at all. The first test scripts
// one such stream on the fake, sends the matching request, drains the reply through readWith and
// then checks the connection's buffer state. The second test damages the greeting instead, so the
// fault lands inside linkOpen.
const char* const kValidReplies[] = {
    "directory: Rock\nfile: Rock/a.flac\nArtist: A\nTitle: T\nTime: 61\nPos: 0\nId: 4\nplaylist: mix\nOK\n",
    "volume: 80\nrepeat: 1\nrandom: 0\nplaylist: 12\nplaylistlength: 3\nstate: play\nsong: 1\nsongid: 2\n"
    "time: 12:345\nbitrate: 320\naudio: 44100:16:2\nupdating_db: 1\nerror: e\nOK\n",
    "outputid: 0\noutputname: out\noutputenabled: 1\noutputid: 1\noutputname: two\noutputenabled: 0\nOK\n",
    "artists: 1\nalbums: 2\nsongs: 3\nuptime: 4\nplaytime: 5\ndb_playtime: 6\ndb_update: 7\nOK\n",
    "Album: One\nAlbum: Two\nOK\n",
    "cpos: 0\nId: 1\ncpos: 1\nId: 2\nOK\n",
    "Id: 5\nlist_OK\nstate: stop\nlist_OK\nOK\n",
    "ACK [50@0] {play} No such song\n",
};

const char* const kFragments[] = {"\n", ": ", ":", "OK\n", "list_OK\n", "ACK [", "@", "]",
    "file: ", "directory: ", "cpos: ", "state: ", "time: ", "audio: ", "::", "\r"};

// Applies one to eight edits, each at a fresh position, so later edits can also hit bytes that
// earlier ones inserted. An empty text is legal throughout: the position is then 0, and only the
// overwrite needs a guard.
std::string mutate(std::string text, std::mt19937& random)
{
    int edits = 1 + static_cast<int>(random() % 8);
    for (int i = 0; i < edits; ++i) {
        size_t at = text.empty() ? 0 : random() % text.size();
        switch (random() % 5) {
        case 0:
            if (!text.empty())
                text[at] = static_cast<char>(random());
            break;
        case 1:
            text.insert(at, kFragments[random() % (sizeof kFragments / sizeof *kFragments)]);
            break;
        case 2:
            // The position never exceeds the size, so erase cannot throw, and a count that runs
            // past the end is cut to what is left.
            text.erase(at, random() % 20);
            break;
        case 3:
            // About one in three of these inserts is 60,000 bytes without a line end; the others
            // stay below 200.
            text.insert(at, std::string(random() % 3 == 0 ? 60000 : random() % 200, 'x'));
            break;
        default:
            // substr returns a separate string, so inserting it into the text it came from is well
            // defined. It repeats keys and parts of lines.
            text.insert(at, text.substr(at, random() % 80));
            break;
        }
    }
    return text;
}

std::string randomBytes(std::mt19937& random)
{
    std::string bytes(random() % 400, '\0');
    // At least a quarter of the bytes are line ends, so 200 bytes give about 50 short lines
    // instead of one long one.
    for (char& c : bytes)
        c = static_cast<char>(random() % 4 == 0 ? '\n' : random());
    return bytes;
}

// Drains the reply with one reader chosen by number; returns the calls made.
int readWith(MpdConnection* conn, int reader)
{
    int calls = 0;
    auto until = [&](auto next) {
        // The cap turns a reader that never returns null into a failed expectation instead of a
        // hang. Three entities cost four calls, the last being the null.
        while (++calls < 100000 && next()) { }
    };
    switch (reader) {
    case 0:
        until([&] {
            MpdEntity* e = linkNextEntity(conn);
            entityFree(e);
            return e != nullptr;
        });
        break;
    case 1:
        statusFree(linkReadStatus(conn));
        break;
    case 2:
        statsFree(linkReadStats(conn));
        break;
    case 3:
        until([&] {
            MpdOutput* o = linkReadOutput(conn);
            outputFree(o);
            return o != nullptr;
        });
        break;
    case 4:
        countFree(linkReadCount(conn));
        break;
    case 5:
        until([&] {
            char* v = linkNextAlbum(conn);
            free(v);
            return v != nullptr;
        });
        break;
    case 6:
        until([&] {
            char* v = linkNextTag(conn, TagFilename);
            free(v);
            return v != nullptr;
        });
        break;
    case 7:
        linkReadUpdateJob(conn);
        break;
    default:
        until([&] {
            MpdStatus* s = linkReadStatus(conn);
            statusFree(s);
            // Status is read once per section, and 0 from linkNextListSection ends the loop.
            return linkNextListSection(conn) == 0;
        });
        break;
    }
    linkFinish(conn);
    return calls;
}

TEST(RandomInput, ReadersSurviveRandomAndMutatedReplies)
{
    // A fixed seed gives the same streams on each run, so a reported round can be repeated. An
    // added or removed draw changes all later rounds.
    std::mt19937 random(20240601);
    FakeMpd fake;
    for (int round = 0; round < 400; ++round) {
        std::string stream = round % 4 == 0
            ? randomBytes(random)
            : mutate(kValidReplies[random() % (sizeof kValidReplies / sizeof *kValidReplies)], random);
        int reader = static_cast<int>(random() % 9);
        // Reader 8 sends a command list, whose reply is scripted under the line that closes it.
        std::string request = reader == 8 ? "command_list_end" : "status";
        fake.replyAndClose(request, stream);
        MpdConnection* conn = linkOpen("127.0.0.1", fake.port(), 1.0f);
        ASSERT_EQ(conn->errorKind, 0) << conn->errorText;
        if (reader == 8) {
            reqCommandListOkBegin(conn);
            reqAddId(conn, "a.flac");
            reqStatus(conn);
            reqCommandListEnd(conn);
        } else {
            reqStatus(conn);
        }
        EXPECT_LT(readWith(conn, reader), 100000) << "round " << round << " reader " << reader;
        // linkFinish must leave the reply done even after a parse error or a lost connection.
        EXPECT_EQ(conn->replyDone, 1);
        EXPECT_LE(conn->readPos, conn->bufferLength);
        EXPECT_LE(conn->bufferLength, kMpdBufferSize);
        EXPECT_EQ(conn->buffer[conn->bufferLength], '\0');
        linkClose(conn);
    }
}

TEST(RandomInput, RandomGreetingsNeverCrash)
{
    std::mt19937 random(7);
    for (int round = 0; round < 40; ++round) {
        std::string greeting = round % 2 ? mutate("OK MPD 0.23.5\n", random) : randomBytes(random);
        FakeMpd fake(greeting + "\n");
        MpdConnection* conn = linkOpen("127.0.0.1", fake.port(), 0.2f);
        // linkOpen returns a connection object even when the greeting fails, so linkClose runs in
        // both cases but requests go out only without an error.
        if (conn->errorKind == 0) {
            reqStatus(conn);
            linkFinish(conn);
        }
        linkClose(conn);
    }
}

} // namespace
