#pragma once

#include <SDL.h>

#include <string>

struct ArtBlock;

// The album-art thread's body (SDL_CreateThread with the ArtBlock): a pass
// every half second until `quit`; returns 0.
int artLoadingThread(void* block);

// One pass: when a picture is requested, finds, loads and scales it, and
// delivers it; again while newer requests came in during the load.
void artLoadingPass(ArtBlock& block);

// The picture for a song path, scaled to width x height in the display
// format: a picture of a fixed list of names beside the song, else the first
// "jpg" in its folder, else "default.jpg"; null when none of them loads. A
// picture too large to decode (decodeCover) counts as one that does not load.
SDL_Surface* findAlbumArt(const std::string& songPath, int width, int height);
