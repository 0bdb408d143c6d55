/*
 * Shows the current song's text in a pane and scrolls what is too wide for it. updateStatus
 * fetches title and artist, resets both lines and renders them; draw then derives a pace from the
 * last frame's length and paints or advances each line. A line starts out moving and becomes fixed
 * once a step finds that its text fits. The dirty flag stays set while a line moves, so later
 * frames keep drawing without a new status.
 */
#include "views/NowPlaying.h"

#include "core/ChangeFlags.h"
#include "core/Config.h"
#include "core/StatusPair.h"
#include "mpdclient/MpdRecords.h"
#include "ui/TextRender.h"
#include "views/Playlist.h"

namespace {

constexpr std::int64_t kPixelsPerSecond = 15;
constexpr std::int64_t kMicrosecondsPerSecond = 1000000;

// The size is read from a second skin entry, named like the font's with "_size" added.
TTF_Font* openSkinFont(const Config& config, const std::string& key)
{
    return openFont(config.getItem(key), config.getItemAsNum(key + "_size"));
}

}  // namespace

NowPlaying::NowPlaying(MpdConnection* conn, SDL_Surface* screen, SDL_Surface* background, Config* config,
                       const SDL_Rect* pane, Playlist* playlist)
    : conn(conn),
      screen(screen),
      config(config),
      largeFont(openSkinFont(*config, "sk_font_playing_lrg")),
      smallFont(openSkinFont(*config, "sk_font_playing_sm")),
      playlist(playlist),
      format(config->getItemAsNum("sk_nP_format")),
      background(background)
{
    // A font that did not open never reaches SDL_ttf, which crashes on it.
    lineSkip = largeFont != nullptr
        ? static_cast<int>(TTF_FontLineSkip(largeFont) * config->getItemAsFloat("sk_font_playing_lrg_extra_spacing"))
        : 0;
    line1.pos = makeRect(pane->x, pane->y, 0, 0);
    line2.pos = makeRect(pane->x, pane->y + lineSkip, 0, 0);
    line1.area = makeRect(pane->x, pane->y, pane->w, lineSkip);
    line2.area = makeRect(pane->x, pane->y + lineSkip, pane->w, pane->h - lineSkip);
    config->getItemAsColor("sk_nP_itemColor", itemColor.r, itemColor.g, itemColor.b);
    config->getItemAsColor("sk_nP_curItemColor", curItemColor.r, curItemColor.g, curItemColor.b);
}

// The fonts belong to this object, so it must be destroyed before SDL_ttf is shut down.
NowPlaying::~NowPlaying()
{
    if (largeFont != nullptr)
        TTF_CloseFont(largeFont);
    if (smallFont != nullptr)
        TTF_CloseFont(smallFont);
}

void NowPlaying::updateStatus(int changed, const MpdStatus* status, int ownChanged, const MpdStatus* ownStatus)
{
    const StatusPair pair = mergeStatusPair(changed, status, ownChanged, ownStatus);
    // A playlist change counts too, since the same position may now hold another song. Without
    // either flag the lines go on scrolling undisturbed.
    if (!(pair.changed & (SongChanged | PlaylistChanged)))
        return;
    nowPlayingPos = pair.status->song;
    title = playlist->songTitle(nowPlayingPos);
    artist = playlist->songArtist(nowPlayingPos);
    line1Text = format == 1 ? title : artist + " - " + title;
    for (Line* line : {&line1, &line2}) {
        // Clearing fixed makes the next step measure the new text; a short one becomes fixed again
        // there.
        line->fixed = false;
        line->offset = 0;
        line->direction = 0;
    }
    dirty = true;
    renderLine(line1, line1Text, largeFont);
    renderLine(line2, artist, smallFont);
}

void NowPlaying::renderLine(Line& line, const std::string& text, TTF_Font* font)
{
    // An over-long text gives no surface: the line stays empty until its
    // text changes, rather than being rendered again at every step.
    line.surface = renderUtf8(font, text, itemColor);
    line.renderTried = true;
}

NowPlaying::Pacing NowPlaying::pacingFor(std::int64_t d, int framesPerStep)
{
    // Keeps the old pace for a frame without a length, and keeps zero out of the division below.
    if (d <= 0)
        return {framesPerStep, 1};
    // The product is pixels due times one million. A 20000 microsecond frame gives 300000, hence a
    // wait of 3 frames and one step; a 200000 one gives 3000000, hence no wait and 3 steps.
    const std::int64_t pixelTime = d * kPixelsPerSecond;
    if (pixelTime < kMicrosecondsPerSecond)
        return {static_cast<int>(kMicrosecondsPerSecond / pixelTime), 1};
    return {0, static_cast<int>(pixelTime / kMicrosecondsPerSecond)};
}

bool NowPlaying::draw(bool redraw, std::int64_t frameMicroseconds, bool covered)
{
    const Pacing pacing = pacingFor(frameMicroseconds, framesPerStep);
    framesPerStep = pacing.framesPerStep;

    if (conn == nullptr) {
        const std::string caption = config->getItem("LANG_MPD_NOT_STARTED");
        // Compared first, so the caption is set up once; doing it every frame would render it anew
        // and keep the pane dirty.
        if (caption != line1Text) {
            line1Text = caption;
            line1.surface.reset();
            line1.renderTried = false;
            line1.fixed = false;
            dirty = true;
        }
    }

    // redraw overrides both a clean pane and a covered one, because the pixels underneath are
    // gone.
    if ((!dirty || covered) && !redraw)
        return false;

    // Covered, line 1 is drawn whole: no step would show. A moving line
    // stays moving (and the pane dirty), so it goes on once uncovered.
    if (covered && !line1.fixed)
        drawWhole(line1);
    else if (line1.fixed)
        drawFixed(line1);
    else
        advance(line1, line1Text, largeFont, pacing.steps);

    if (line2.fixed)
        drawFixed(line2);
    else if (format == 1)
        advance(line2, artist, smallFont, 1);
    else
        restore(line2);
    return true;
}

void NowPlaying::restore(const Line& line)
{
    restoreArea(background, screen, line.area);
}

void NowPlaying::drawWhole(const Line& line)
{
    restore(line);
    blitAt(line.surface.get(), screen, line.pos);
}

void NowPlaying::drawFixed(Line& line)
{
    drawWhole(line);
    if (&line == &line1)
        dirty = false;
}

void NowPlaying::advance(Line& line, const std::string& text, TTF_Font* font, int steps)
{
    if (line.counter > framesPerStep) {
        // The loop ends early when a step finds that the text fits.
        for (int step = 0; step < steps && !line.fixed; ++step)
            scrollStep(line, text, font);
        line.counter = 0;
    } else {
        ++line.counter;
    }
    // A moving line keeps the pane drawing, line 2 included: a title that
    // fits must not stop the artist's marquee.
    dirty = true;
}

void NowPlaying::scrollStep(Line& line, const std::string& text, TTF_Font* font)
{
    restore(line);
    if (!text.empty() && !line.surface && !line.renderTried)
        renderLine(line, text, font);
    // An empty line, or one without a surface, has nothing to move: it stands
    // like a text that fits.
    SDL_Surface* surface = text.empty() ? nullptr : line.surface.get();
    // The pixels that don't fit. A 260 pixel text in a 200 pixel pane gives 60, so offset runs
    // from 0 to 60 and back.
    const int hidden = surface != nullptr ? surface->w - line.area.w : 0;
    if (hidden <= 0) {
        // This step has only wiped the area; dirty brings the next draw, where drawFixed paints
        // the text whole.
        line.fixed = true;
        dirty = true;
        return;
    }
    scrollSource = makeRect(line.offset, 0, surface->w, surface->h);
    // A copy, because SDL_BlitSurface writes the clipped rectangle back into its target and would
    // alter the line's position.
    SDL_Rect target = line.pos;
    SDL_BlitSurface(surface, &scrollSource, screen, &target);
    line.offset += line.direction == 0 ? 1 : -1;
    // Tested after the move, so the direction flips on reaching either end and offset stays within
    // 0 and hidden.
    if (line.offset <= 0 || line.offset >= hidden)
        line.direction = 1 - line.direction;
}
