// Plain records that the reply readers hand out. Every record belongs to the
// caller and is freed with its free function. Texts are malloc'd (set them
// with strdup) and null when the reply had no non-empty value.
#pragma once

#include <cstdint>

enum MpdEntityKind : int {
    EntityDirectory = 0,
    EntitySong = 1,
    EntityStoredPlaylist = 2,
};

struct MpdDirEntry {
    char* path;
};

struct MpdStoredPlaylist {
    char* path;
};

struct MpdSong {
    char* file;
    char* artist;
    char* title;
    char* album;
    char* track;
    char* name;
    char* date;
    char* genre;
    char* composer;
    char* performer;
    char* disc;
    char* comment;
    int time; // seconds, -1 when absent
    int pos; // playlist position, -1 when absent
    int id; // playlist song id, -1 when absent
};

// One entry of a listing; owns the entry of its kind (only that member is set).
struct MpdEntity {
    int kind; // MpdEntityKind
    union {
        MpdDirEntry* directory;
        MpdSong* song;
        MpdStoredPlaylist* storedPlaylist;
    };
};

enum MpdPlayState : int {
    PlayStateUnknown = 0,
    PlayStateStop = 1,
    PlayStatePlay = 2,
    PlayStatePause = 3,
};

// One "status" reply. Defaults stand where the reply had no such key.
struct MpdStatus {
    int volume; // -1
    int repeat; // 0
    int random; // 0
    int playlistLength; // -1
    int64_t playlist; // playlist version, -1
    int state; // MpdPlayState
    int crossfade; // -1
    int song; // playlist position of the current song, 0
    int songId; // 0
    int elapsedTime; // seconds, 0
    int totalTime; // seconds, 0
    int bitRate; // kbit/s, 0
    int sampleRate;
    int bits;
    int channels;
    int updatingDb; // the daemon's update job number, 0
    char* error; // the daemon's error text, or null
};

struct MpdStats {
    int artists;
    int albums;
    int songs;
    int uptime;
    int dbUpdate;
    int playTime;
    int dbPlayTime;
};

struct MpdOutput {
    int id; // -10 until an "outputid" line is read
    char* name;
    int enabled;
};

struct MpdSearchCount {
    int songs;
    int playTime;
};

// Tag words of searches and tag lists, indexes of mpdTagNames.
enum MpdTag : int {
    TagArtist = 0,
    TagAlbum,
    TagTitle,
    TagTrack,
    TagName,
    TagGenre,
    TagDate,
    TagComposer,
    TagPerformer,
    TagComment,
    TagDisc,
    TagFilename,
    TagAny,
};
constexpr int kMpdTagCount = 13;
extern const char* const mpdTagNames[kMpdTagCount];

// Constructors: texts null, the song's integers -1, the entity's entry null.
MpdEntity* entityNew();
MpdDirEntry* dirNew();
MpdStoredPlaylist* storedPlaylistNew();
MpdSong* songNew();

// Free functions: each frees the record with every text it holds (null is fine).
void entityFree(MpdEntity* entity);
void dirFree(MpdDirEntry* dir);
void storedPlaylistFree(MpdStoredPlaylist* playlist);
void songFree(MpdSong* song);
void statusFree(MpdStatus* status);
void statsFree(MpdStats* stats);
void outputFree(MpdOutput* output);
void countFree(MpdSearchCount* count);

// Deep copies (null gives null).
MpdSong* songCopy(const MpdSong* song);
MpdDirEntry* dirCopy(const MpdDirEntry* dir);
MpdStoredPlaylist* storedPlaylistCopy(const MpdStoredPlaylist* playlist);
