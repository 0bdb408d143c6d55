#pragma once

#include <SDL.h>

class Config;
struct ArtBlock;
struct MpdConnection;
struct MpdStatus;

// A pane over the album-art record at the skin's art rectangle. main builds
// it, but no frame feeds or draws it: the full-screen player's panel shows
// the picture.
class AlbumArt {
public:
    AlbumArt(MpdConnection* conn, SDL_Surface* screen, SDL_Surface* bg, Config* config, SDL_Rect* rect,
             ArtBlock* block);

    // A song change asks for the new song's picture.
    void updateStatus(int changed, const MpdStatus* status, int localChanged, const MpdStatus* localStatus);
    // Draws the delivered picture when dirty or forced and none is pending.
    bool draw(bool force);

private:
    MpdConnection* conn;
    SDL_Surface* screen;
    SDL_Surface* bg;
    SDL_Rect position;  // x and y of the pane
    SDL_Rect* rect;
    Config* config;
    bool dirty = false;
    ArtBlock* artBlock;
};
