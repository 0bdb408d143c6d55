#pragma once

#include <SDL.h>

#include <atomic>
#include <string>

// The hand-off between the album-art panel and the album-art thread, one
// record living in main, used without the frame's mutex. The requester
// writes the path and sets `load`; the thread copies the path, delivers the
// picture into `art` and only then clears `load`; the drawing side leaves
// `art` alone while `load` is set. A request made while the thread is
// loading an earlier one makes the thread load again, so the picture shown
// is always the latest song's.
struct ArtBlock {
    ArtBlock(int width, int height);
    ~ArtBlock();
    ArtBlock(const ArtBlock&) = delete;
    ArtBlock& operator=(const ArtBlock&) = delete;

    // The requester's side: a picture for this song path ("" without a song).
    void request(const std::string& songPath);
    // The thread's side: the path of the latest request and its number.
    std::string takeRequest(unsigned& number);
    // The thread's side, once the picture of request `number` is in `art`:
    // clears `load` and gives true, or gives false (and leaves `load` set)
    // when a newer request came in meanwhile.
    bool finish(unsigned number);

    std::atomic<bool> load{false};  // a picture is requested and not yet delivered
    std::atomic<bool> quit{false};  // the thread ends before its next pass
    SDL_Surface* art = nullptr;     // the delivered picture, scaled, in the display format
    int width;                      // the picture's target size
    int height;

private:
    SDL_mutex* lock;                // guards path and requestNumber
    std::string path;               // albumArtRoot + the song's file; "" without a song
    unsigned requestNumber = 0;
};
