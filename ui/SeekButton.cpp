/*
 * Shows a song's progress as a bar with time texts beside it, and turns a tap on the bar into a
 * seek. init must come first, as it supplies the geometry, the font and the text layout.
 * updateStatus then turns status changes into texts and a fill width in srcRect.w and marks the
 * button dirty, and drawWithTime paints that state at a limited rate. Drawing also records in
 * textOffset where the bar begins, which processCommand needs to convert a touch into seconds.
 */
#include "ui/SeekButton.h"

#include "core/ChangeFlags.h"
#include "core/CommandCode.h"
#include "core/Config.h"
#include "core/Print.h"
#include "core/QueueRefusal.h"
#include "core/StatusPair.h"
#include "mpdclient/MpdConnection.h"
#include "mpdclient/MpdRecords.h"
#include "mpdclient/MpdRequests.h"
#include "mpdclient/SendAndFinish.h"
#include "ui/TextRender.h"

#include <climits>
#include <cstdint>
#include <cstdio>

namespace {

// The width SDL_ttf gives the text; 0 without a font.
int renderedWidth(TTF_Font* font, const std::string& text)
{
    int width = 0;
    int height = 0;
    if (font == nullptr || TTF_SizeText(font, text.c_str(), &width, &height) != 0)
        return 0;
    return width;
}

} // namespace

SeekButton::SeekButton(const std::string& name)
    : Button(name, "skin")
    , drawLimit(0)
    , skippedFrames(0)
    , barWidth(0)
    , barHeight(0)
    , textWidth(0)
    , yOffset(0)
    , timeType(ElapsedAndTotal)
    , textOffset(0)
    , elapsed(0)
    , total(0)
    , remaining(0)
    , songPos(0)
    , totalText("0:00")
    , elapsedText("0:00")
    , remainingText(formatRemaining(0))
    , font(nullptr)
    , textColor {}
{
}

SeekButton::~SeekButton()
{
    // SDL_ttf must still be running here, so the button has to go before TTF_Quit.
    if (font != nullptr)
        TTF_CloseFont(font);
}

void SeekButton::init(Config* config)
{
    Button::init(config);
    // The bar's size is kept apart from destRect because SDL_BlitSurface writes the clipped size
    // back into the rectangle it is given.
    barWidth = destRect.w;
    barHeight = destRect.h;
    const std::string prefix = buttonKeyPrefix(name);
    yOffset = config->getItemAsNum(prefix + "_yOffset");
    destRect.y = Sint16(destRect.y + yOffset);
    srcRect.w = 0; // no fill until the first elapsed time
    timeType = config->getItemAsNum(prefix + "_timeType");
    font = openFont(config->getItem("sk_seek_font"), config->getItemAsNum("sk_seek_font_size"));
    config->getItemAsColor("sk_seek_textColor", textColor.r, textColor.g, textColor.b);
    // Needs timeType and the font, so it comes after both are set.
    updateTextWidth();
}

std::string SeekButton::formatTime(int seconds)
{
    // Minutes are not split into hours: 3661 seconds give "61:01".
    const int minutes = seconds / 60;
    char text[32];
    std::snprintf(text, sizeof text, "%d:%02d", minutes, seconds - 60 * minutes);
    return text;
}

std::string SeekButton::formatRemaining(int seconds)
{
    return "-" + formatTime(seconds);
}

void SeekButton::updateTextWidth()
{
    // Measured on a template, so the bar does not move while the time counts.
    std::string single = "0:00";
    // 599 seconds is "9:59" and 5999 is "99:59", the longest times that fit the shorter templates.
    if (total > 5999)
        single = "000:00";
    else if (total > 599)
        single = "00:00";
    const std::string pattern = timeType < 2 ? single + "/" + single : single;
    textWidth = renderedWidth(font, pattern) + 1;
}

void SeekButton::updateRemaining()
{
    // The other layouts never show the remaining time, so its text is left alone.
    if (timeType != ElapsedAndRemaining)
        return;
    remaining = total - elapsed;
    remainingText = formatRemaining(remaining);
}

void SeekButton::updateStatus(
    int changed, const MpdStatus* status, int localChanged, const MpdStatus* localStatus)
{
    const StatusPair pair = mergeStatusPair(changed, status, localChanged, localStatus);
    if (pair.changed == 0)
        return;
    // Handled before the elapsed time, so that a status carrying both changes computes the fill
    // from the new song's length.
    if (pair.changed & (SongChanged | PlaylistChanged)) {
        total = pair.status->totalTime;
        totalText = formatTime(total);
        songPos = pair.status->song;
        updateRemaining();
        updateTextWidth();
    }
    if (pair.changed & ElapsedChanged) {
        elapsed = pair.status->elapsedTime;
        elapsedText = formatTime(elapsed);
        if (total == 0) {
            total = pair.status->totalTime;
            totalText = formatTime(total);
        }
        updateRemaining();
        // With a bar of 200 pixels, 60 of 240 seconds fill 50. The test also keeps a length of 0
        // out of the division.
        if (total > 0)
            srcRect.w = Uint16(unsigned(float(barWidth) * (float(elapsed) / float(total))));
    }
    // Stopped, also at the end of the queue (no current song), nothing is
    // playing: the bar is empty, whatever the last song's fill was.
    if (pair.status->state == PlayStateStop)
        srcRect.w = 0;
    dirty = true;
}

std::string SeekButton::leftText() const
{
    return timeType == BothLeft ? elapsedText + "/" + totalText : elapsedText;
}

std::string SeekButton::rightText() const
{
    if (timeType == BothRight)
        return elapsedText + "/" + totalText;
    // BothLeft would get the total here too, but drawWithTime does not ask for a right text in
    // that layout.
    return timeType == ElapsedAndRemaining ? remainingText : totalText;
}

void SeekButton::drawText(SDL_Surface* screen, const std::string& text)
{
    SurfacePtr rendered = renderLatin1(font, text, textColor);
    if (rendered)
        SDL_BlitSurface(rendered.get(), nullptr, screen, &destRect);
}

void SeekButton::drawWithTime(SDL_Surface* screen, SDL_Surface* bg, bool force, int frameTime, bool covered)
{
    // A frameTime of 20000 gives 1000000 / 300000 = 3. The 64-bit product cannot overflow, and a
    // frameTime of 0 or less keeps the previous limit.
    if (frameTime > 0)
        drawLimit = int(1000000 / (std::int64_t(frameTime) * 15));
    // While covered, the button stays dirty, so the change is still painted once the cover is
    // gone.
    if (!force && !(dirty && !covered && skippedFrames > drawLimit)) {
        if (skippedFrames < INT_MAX)
            ++skippedFrames;
        return;
    }

    restoreBackground(screen, bg);
    // destRect.x moves along as the parts are laid out and is put back at the end. From x = 10,
    // with a textWidth of 40 and a barWidth of 200, the bar starts at 50 and the right text at
    // 251.
    const Sint16 x = destRect.x;
    if (timeType != BothRight) {
        drawText(screen, leftText());
        textOffset = textWidth;
        destRect.x = Sint16(destRect.x + textWidth);
    }
    if (hasBack)
        blitAtDest(backImage, screen);
    // srcRect.w crops the fore picture to the played part, laid over the full back picture.
    if (hasFore)
        SDL_BlitSurface(foreImage, &srcRect, screen, &destRect);
    // Steps by barWidth, not destRect.w, which the blit above may have reduced to the fill's
    // width.
    destRect.x = Sint16(destRect.x + barWidth + 1);
    if (timeType != BothLeft)
        drawText(screen, rightText());
    dirty = false;
    destRect.x = x;
}

int SeekButton::processCommand(int command, int xy[2], MpdConnection* conn)
{
    if (command != TOUCH_TAP)
        return command;
    // xy is read only for a tap and must not be null then.
    const int x = xy[0];
    const int y = xy[1];
    // Taps over the left text, or on a bar without pictures, seek nowhere.
    const int intoBar = x - destRect.x - textOffset;
    const bool onBar = x > destRect.x && x < destRect.x + textOffset + barWidth && y > destRect.y
        && y < destRect.y + barHeight;
    if (!onBar || total <= 0 || barWidth <= 0 || intoBar < 0 || conn == nullptr)
        return command;
    // With destRect.x 10, textOffset 40 and barWidth 200, a tap at x = 100 is 50 pixels into the
    // bar, which is second 60 of a 240 second song.
    const int seconds = int(float(intoBar) / float(barWidth) * float(total));
    printLine(std::to_string(seconds));
    sendAndFinish(conn, reqSeek, songPos, seconds);
    takenOrReported(conn, "seek");
    // The tap is returned unchanged even after a seek, so the caller cannot tell from the result
    // that one was sent.
    return command;
}
