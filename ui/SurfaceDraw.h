#pragma once

#include <SDL.h>

#include <memory>
#include <string>

// Small drawing helpers shared by the lists and on-screen controls.
//
// SDL_BlitSurface and SDL_FillRect write the clipped rectangle back into
// their argument; these helpers take rectangles by value so that a caller's
// geometry never drifts.

struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
// A surface the holder frees.
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Blits the whole of src with its top left corner at (at.x, at.y); nothing
// when either surface is missing.
void blitAt(SDL_Surface* src, SDL_Surface* dst, SDL_Rect at);
void blitAt(SDL_Surface* src, SDL_Surface* dst, int x, int y);

// Restricts later drawing on dst to area.
void clipTo(SDL_Surface* dst, SDL_Rect area);

// Clips dst to area and copies the same area of the background bg onto it
// (only clips when bg is missing).
void restoreArea(SDL_Surface* bg, SDL_Surface* dst, SDL_Rect area);

// Fills area of dst with an opaque colour.
void fillArea(SDL_Surface* dst, SDL_Rect area, SDL_Color color);

// SDL_image loads a grey PNG with a transparent grey as 16-bit pairs of grey
// and alpha under the masks of RGB, which would show grey as red and alpha
// as green, with a colour key of 0 besides. Such a surface is widened to 32
// bits: its grey in red, green and blue, its alpha kept, no colour key. Any
// other surface comes back as it is; null when the wider one cannot be made.
SurfacePtr widenGreyAlpha(SurfacePtr loaded);

// Loads a picture and converts it to the screen's format with its alpha
// channel; null when the file does not load (SDL_GetError tells why).
SDL_Surface* loadPicture(const std::string& path);

// Loads folder + chosen + "/" + name, or, when that does not load, the
// default's: folder + "default/" + name. Null when neither loads; prints
// nothing.
SDL_Surface* loadWithDefault(const std::string& folder, const std::string& chosen, const std::string& name);
// A picture of the skin, or of the default skin when the skin lacks it;
// prints why when neither loads.
SDL_Surface* loadSkinPicture(const std::string& skin, const std::string& name);
// Prints why the picture just tried did not load.
void reportMissingPicture();

SDL_Rect makeRect(int x, int y, int w, int h);

// The part of a that lies within b; empty (0 wide or high) when none does.
SDL_Rect overlapOf(SDL_Rect a, SDL_Rect b);

// A copy of the area of src, in src's format; null when it cannot be made.
SurfacePtr copyOfArea(SDL_Surface* src, SDL_Rect area);
// True when the area of surface holds the very bytes of copy (a copyOfArea
// of an area of that size); false when copy is missing.
bool areaEquals(SDL_Surface* surface, SDL_Rect area, SDL_Surface* copy);
