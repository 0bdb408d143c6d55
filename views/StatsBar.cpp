/*
 * Turns daemon status changes into four short texts and draws them as a grid in one pane of the
 * screen. updateStatus merges two change reports and rebuilds the texts whose flags are set, while
 * draw paints whatever texts are stored, so a status change shows at the next draw. The volume
 * text also ends in the file-type label, which a song or playlist change overwrites in place.
 * Font, colours and cell sizes are read from the skin on the first draw, not at construction.
 */
#include "views/StatsBar.h"

#include <cstdio>

#include "core/ChangeFlags.h"
#include "core/Config.h"
#include "core/Print.h"
#include "core/StatusPair.h"
#include "mpdclient/MpdRecords.h"
#include "ui/SurfaceDraw.h"
#include "ui/TextRender.h"
#include "views/Playlist.h"

namespace {

constexpr int kLabelLength = 4;  // the file-type labels: " MP3", "FLAC"

std::string zeroFilled(int value, int digits)
{
    char text[16];
    std::snprintf(text, sizeof text, "%0*d", digits, value);
    return text;
}

}  // namespace

StatsBar::StatsBar(SDL_Surface* screen, SDL_Surface* background, Config* config, const SDL_Rect* pane,
                   Playlist* playlist, const VolumeScale& volumeScale)
    : screen(screen),
      background(background),
      paneX(pane->x),
      paneY(pane->y),
      pane(*pane),
      config(config),
      numCols(config->getItemAsNum("sk_stats_numCols")),
      playlist(playlist),
      stepOfPercent(volumeStepTable(volumeScale))
{
}

StatsBar::~StatsBar()
{
    // SDL_ttf must still be initialised here, so this object has to be destroyed before TTF_Quit.
    if (font != nullptr)
        TTF_CloseFont(font);
}

std::string StatsBar::timeText(int seconds)
{
    // The widths are minimums: 125 seconds gives "02:05", 6000 gives "100:00".
    return zeroFilled(seconds / 60, 2) + ":" + zeroFilled(seconds % 60, 2);
}

std::string StatsBar::elapsedTimeString() const
{
    return zeroFilled(elapsed / 60, 3) + "_" + zeroFilled(elapsed % 60, 2);
}

void StatsBar::updateStatus(int changed, const MpdStatus* status, int ownChanged, const MpdStatus* ownStatus)
{
    const StatusPair pair = mergeStatusPair(changed, status, ownChanged, ownStatus);
    // Leaves before the status pointer is dereferenced.
    if (pair.changed <= 0)
        return;
    const MpdStatus& current = *pair.status;
    // Whoever changed the volume, this program or another client, it shows.
    if (pair.changed & VolumeChanged)
        setVolumeItem(current.volume);
    if (pair.changed & (RepeatChanged | RandomChanged))
        setRepeatRandomItem(current);
    // Comes before the elapsed block, which joins totalText into items[1]; when both flags are
    // set, the new total shows at once.
    if (pair.changed & (SongChanged | PlaylistChanged)) {
        totalText = timeText(current.totalTime);
        setFileTypeLabel();
    }
    if (pair.changed & ElapsedChanged) {
        elapsed = current.elapsedTime;
        elapsedText = timeText(elapsed);
        items[1] = elapsedText + "/" + totalText;
    }
    if (pair.changed & BitRateChanged)
        items[2] = std::to_string(current.bitRate) + " kbps";
}

void StatsBar::setVolumeItem(int volume)
{
    const std::string label = playlist != nullptr ? playlist->fileTypeLabel(-1) : std::string();
    const bool threeCharacters = label.size() == 3;
    // The daemon reports -1 without a mixer: no step to show.
    const bool known = volume >= 0 && volume < kVolumePercents;
    // The range test guards the table index, so -1 never reaches stepOfPercent.
    const std::string step = known ? std::to_string(stepOfPercent[volume]) : "--";
    std::string pad;
    if (known && volume < 10)
        pad = threeCharacters ? "     " : "    ";
    else
        pad = threeCharacters ? "  " : " ";
    items[0] = "Vol: " + step + pad + (label.empty() ? std::string(kLabelLength, ' ') : label);
}

void StatsBar::setRepeatRandomItem(const MpdStatus& status)
{
    std::string text = status.repeat == 1 ? "Rpt" : "";
    if (status.random == 1)
        text += (text.empty() ? "" : "/") + std::string("Rnd");
    items[3] = text.empty() ? " " : text;
}

void StatsBar::setFileTypeLabel()
{
    const std::string label = playlist != nullptr ? playlist->fileTypeLabel(-1) : std::string();
    // Without a label the old ending stays, whereas setVolumeItem writes blanks in its place.
    if (label.empty())
        return;
    printLine(items[0] + " " + label);
    // On a text shorter than the label, the subtraction below would wrap around and replace would
    // throw std::out_of_range.
    if (items[0].size() < kLabelLength)
        items[0] = label;
    else
        items[0].replace(items[0].size() - kLabelLength, kLabelLength, label);
}

void StatsBar::loadSkin()
{
    skinLoaded = true;
    // A font that did not open is reported once and leaves the pane without text.
    font = openFont(config->getItem("sk_font_stats"), config->getItemAsNum("sk_font_stats_size"));
    lineSkip = font != nullptr ? TTF_FontLineSkip(font) : 0;
    itemWidth = config->getItemAsNum("sk_stats_itemWidth");
    itemSpacing = config->getItemAsNum("sk_stats_itemSpacing");
    config->getItemAsColor("sk_stats_itemColor", itemColor.r, itemColor.g, itemColor.b);
    config->getItemAsColor("sk_stats_curItemColor", curItemColor.r, curItemColor.g, curItemColor.b);
}

bool StatsBar::draw(bool, int)
{
    if (!skinLoaded)
        loadSkin();
    // Wipes the previous texts first; otherwise new ones would be drawn over them.
    restoreArea(background, screen, pane);

    cellPos = makeRect(paneX + itemSpacing, paneY + itemSpacing, 0, 0);
    int inRow = 0;
    for (const std::string& text : items) {
        // An empty text is not rendered but still takes up its cell, so later items keep their
        // places.
        if (!text.empty())
            blitAt(renderLatin1(font, text, itemColor).get(), screen, cellPos);
        // With numCols 2, items 0 and 1 fill the first row, 2 and 3 the second; zero or less never
        // matches and gives a single row.
        if (++inRow != numCols) {
            cellPos.x = static_cast<Sint16>(cellPos.x + itemWidth + 2 * itemSpacing);
        } else {
            cellPos.x = static_cast<Sint16>(paneX + itemSpacing);
            cellPos.y = static_cast<Sint16>(cellPos.y + itemSpacing + lineSkip);
            inRow = 0;
        }
    }
    return true;
}
