#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <string>

#include "ui/SurfaceDraw.h"

// Text helpers shared by the lists and on-screen controls. SDL_ttf gives no
// surface for an empty text and crashes on a font that failed to open, so
// these return null for both and the callers draw the row without text.

// Draws the text as drawableUtf8 gives it.
SurfacePtr renderUtf8(TTF_Font* font, const std::string& text, SDL_Color color);
// For the seek bar's times, which are rendered as Latin-1.
SurfacePtr renderLatin1(TTF_Font* font, const std::string& text, SDL_Color color);

// The start of text, in whole characters, that fills `width` pixels: it
// ends with the first character that reaches past them (and one more, for
// a glyph that leans back), so that what a row shows stays as it was while
// SDL never gets a text wider than it can render (16,383 pixels in SDL 1.2).
// Short texts and texts that fit come back whole.
std::string cutToWidth(TTF_Font* font, const std::string& text, int width);

// Where the character that begins at `start` ends: after a well-formed
// UTF-8 character, or after the one byte that begins none.
size_t characterEnd(const std::string& text, size_t start);

// The text as SDL_ttf can draw it: each byte that begins no whole character
// becomes one U+FFFD, so that SDL_ttf does not take the bytes after it as
// part of it.
std::string drawableUtf8(const std::string& text);

// Opens a font; on failure prints why and returns null.
TTF_Font* openFont(const std::string& path, int pointSize);

// Deletes the last character of a UTF-8 text, all of its bytes; a stray byte
// that starts no well-formed character goes alone. Nothing on an empty text.
void eraseLastCharacter(std::string& text);
