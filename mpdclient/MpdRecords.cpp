/*
 * Allocates, frees and deep-copies the reply records. Structs come from new and texts from strdup,
 * so a record's texts go to free() before the struct is deleted. songFree and songCopy both walk
 * kSongTexts, and entityFree picks the union member by kind.
 */
#include "mpdclient/MpdRecords.h"

#include <cstdlib>
#include <cstring>

// The order must match MpdTag (index 5 is "Genre", 6 is "Date"). linkNextTag uses these words as
// exact reply keys, so their case matters too.
const char* const mpdTagNames[kMpdTagCount] = {
    "Artist",
    "Album",
    "Title",
    "Track",
    "Name",
    "Genre",
    "Date",
    "Composer",
    "Performer",
    "Comment",
    "Disc",
    "Filename",
    "Any",
};

namespace {

char* copyText(const char* text)
{
    return text ? strdup(text) : nullptr;
}

// Must name each char* member of MpdSong: songFree would leak a missing one, and songCopy would
// leave it shared by both songs.
char* MpdSong::*const kSongTexts[] = {
    &MpdSong::file,
    &MpdSong::artist,
    &MpdSong::title,
    &MpdSong::album,
    &MpdSong::track,
    &MpdSong::name,
    &MpdSong::date,
    &MpdSong::genre,
    &MpdSong::composer,
    &MpdSong::performer,
    &MpdSong::disc,
    &MpdSong::comment,
};

} // namespace

MpdEntity* entityNew()
{
    MpdEntity* entity = new MpdEntity;
    entity->kind = EntityDirectory;
    entity->song = nullptr;
    return entity;
}

MpdDirEntry* dirNew()
{
    return new MpdDirEntry {nullptr};
}

MpdStoredPlaylist* storedPlaylistNew()
{
    return new MpdStoredPlaylist {nullptr};
}

MpdSong* songNew()
{
    MpdSong* song = new MpdSong {};
    // 0 is a real position, so absence needs -1; applySongPair fills only numbers still at -1.
    song->time = -1;
    song->pos = -1;
    song->id = -1;
    return song;
}

void entityFree(MpdEntity* entity)
{
    if (!entity)
        return;
    // kind must agree with the member that was set, or the entry goes to the wrong free function.
    switch (entity->kind) {
    case EntityDirectory:
        dirFree(entity->directory);
        break;
    case EntitySong:
        songFree(entity->song);
        break;
    case EntityStoredPlaylist:
        storedPlaylistFree(entity->storedPlaylist);
        break;
    default:
        break;
    }
    delete entity;
}

void dirFree(MpdDirEntry* dir)
{
    if (!dir)
        return;
    free(dir->path);
    delete dir;
}

void storedPlaylistFree(MpdStoredPlaylist* playlist)
{
    if (!playlist)
        return;
    free(playlist->path);
    delete playlist;
}

void songFree(MpdSong* song)
{
    if (!song)
        return;
    for (char* MpdSong::*text : kSongTexts)
        free(song->*text);
    delete song;
}

void statusFree(MpdStatus* status)
{
    if (!status)
        return;
    free(status->error);
    delete status;
}

void statsFree(MpdStats* stats)
{
    delete stats;
}

void outputFree(MpdOutput* output)
{
    if (!output)
        return;
    free(output->name);
    delete output;
}

void countFree(MpdSearchCount* count)
{
    delete count;
}

MpdSong* songCopy(const MpdSong* song)
{
    if (!song)
        return nullptr;
    // Copies the numbers and, at first, the original's text pointers, which the loop then replaces
    // with separate copies.
    MpdSong* copy = new MpdSong(*song);
    for (char* MpdSong::*text : kSongTexts)
        copy->*text = copyText(song->*text);
    return copy;
}

MpdDirEntry* dirCopy(const MpdDirEntry* dir)
{
    return dir ? new MpdDirEntry {copyText(dir->path)} : nullptr;
}

MpdStoredPlaylist* storedPlaylistCopy(const MpdStoredPlaylist* playlist)
{
    return playlist ? new MpdStoredPlaylist {copyText(playlist->path)} : nullptr;
}
