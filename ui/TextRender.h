#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <string>

#include "ui/SurfaceDraw.h"

// Text helpers shared by the lists and on-screen controls. SDL_ttf gives no
// surface for an empty text and crashes on a font that failed to open, so
// these return null for both and the callers draw the row without text.

SurfacePtr renderUtf8(TTF_Font* font, const std::string& text, SDL_Color color);

// Opens a font; on failure prints why and returns null.
TTF_Font* openFont(const std::string& path, int pointSize);

// Deletes the last character of a UTF-8 text, all of its bytes; a stray byte
// that starts no well-formed character goes alone. Nothing on an empty text.
void eraseLastCharacter(std::string& text);
