// Helpers shared by the client's own sources; callers include MpdClient.h.
#pragma once

#include <string>

#include "mpdclient/MpdConnection.h"

// Refusal of a request whose text would cut the line: the daemon drops the
// connection on a raw newline, so such a text is never sent.
extern const char* const kLineBreakRefusal;

// A decimal integer as the daemon writes it: leading blanks, an optional
// sign, digits up to the first other character; no digits give 0; clamped to
// the 32-bit range. Sets *end (when given) to the first character not read.
int mpdParseInt(const char* text, const char** end = nullptr);

// printf-style formatting into a std::string.
std::string mpdFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Prints one line and a newline in one write, flushed, as the program's own
// printed lines are (the client sits below the program's printing helper).
void mpdPrintLine(const std::string& line);

// True when the text holds a newline or a carriage return.
bool mpdHasLineBreak(const char* text);

// linkReadPair that also tells whether this very read recorded a failure.
bool linkReadPairFailed(MpdConnection* conn);

// True at the end of a reply or of a command-list section: readers stop there.
bool linkAtReplyEnd(const MpdConnection* conn);
