/*
 * Keeps a two-sided panel for the current song: the album picture on one side, rows of tag text on
 * the other. A song change reads the song from the server, renders its rows once and requests the
 * picture through the ArtBlock; drawing then just blits what is ready. Taps and the flip command
 * switch sides. initFromSkin has to come before the updates, because the rows are rendered with
 * its font and colour.
 */
#include "views/ArtButton.h"

#include "core/ChangeFlags.h"
#include "core/CommandCode.h"
#include "core/Config.h"
#include "core/Print.h"
#include "core/StatusPair.h"
#include "mpdclient/MpdClient.h"
#include "ui/TextRender.h"
#include "views/ArtBlock.h"
#include "views/FileType.h"

namespace {

constexpr int kInformationPointSize = 10;
constexpr double kLineSpacing = 1.1;

// An absent tag shows as one blank.
std::string tagOrBlank(const char* tag)
{
    // A null tag must not reach std::string, and renderUtf8 gives no surface for an empty text.
    return tag != nullptr && tag[0] != '\0' ? tag : " ";
}

}  // namespace

// Asks the server for the playing song and hands the entity to the caller, who releases it with
// entityFree. Null means no connection, no entity, an entity of another kind or a song without a
// file name.
MpdEntity* readCurrentSong(MpdConnection* conn)
{
    if (conn == nullptr)
        return nullptr;
    reqCurrentSong(conn);
    MpdEntity* entity = linkNextEntity(conn);
    // Finished before the checks, so that both the rejecting and the normal return leave the
    // exchange ended.
    linkFinish(conn);
    // Callers build strings from song->file without testing it, so a null one is turned away here.
    if (entity != nullptr && (entity->kind != EntitySong || entity->song->file == nullptr)) {
        entityFree(entity);
        return nullptr;
    }
    return entity;
}

std::string artPathOf(const MpdSong& song, const Config& config)
{
    // The setting ends with "/": no separator goes between.
    return config.getItem("albumArtRoot") + song.file;
}

ArtButton::ArtButton(ArtBlock* block, const std::string& label, const std::string& name)
    : Button(name, "overlay"), label(label), artBlock(block)
{
}

ArtButton::~ArtButton()
{
    if (font != nullptr)
        TTF_CloseFont(font);
}

void ArtButton::initFromSkin(Config* config, int flipCommand)
{
    // A font that did not open is reported once; the lines then stay empty.
    font = openFont(config->getItem("sk_font_main"), kInformationPointSize);
    // A font line skip of 13 gives 13 * 1.1 = 14.3, cut to 14. The null test comes first because
    // SDL_ttf would read through the font.
    lineSkip = font != nullptr ? static_cast<int>(TTF_FontLineSkip(font) * kLineSpacing) : 0;
    const std::string prefix = buttonKeyPrefix(name);
    clipRect = makeRect(config->getItemAsNum(prefix + "_x"), config->getItemAsNum(prefix + "_y"),
                        config->getItemAsNum(prefix + "_width"), config->getItemAsNum(prefix + "_height"));
    config->getItemAsColor("sk_art_flip_itemColor", textColor.r, textColor.g, textColor.b);
    command = flipCommand;
    // The whole panel answers to touches.
    hitRect = clipRect;
}

std::string ArtButton::fileTypeOf(const std::string& file)
{
    const std::string known = knownFileTypeLabel(extensionOf(file));
    return known.empty() ? " " : known;
}

bool ArtButton::updateSong(int changed, const MpdStatus* status, int localChanged, const MpdStatus* localStatus,
                           MpdConnection* conn, Config* config)
{
    const StatusPair pair = mergeStatusPair(changed, status, localChanged, localStatus);
    if (pair.changed <= 0)
        return dirty;
    if (pair.changed & BitRateChanged)
        bitrateLine = renderUtf8(font, "Bitrate: " + std::to_string(pair.status->bitRate) + " kbps", textColor);
    if (pair.changed & SongChanged) {
        MpdEntity* entity = readCurrentSong(conn);
        if (entity != nullptr)
            takeSong(*entity->song, config);
        else
            artBlock->request("");
        // Safe to release here, as takeSong has copied the tags and the path into its own strings.
        entityFree(entity);
        dirty = true;
    }
    return dirty;
}

void ArtButton::takeSong(const MpdSong& song, Config* config)
{
    const std::string file = song.file;
    albumText = tagOrBlank(song.album);
    artistText = tagOrBlank(song.artist);
    genreText = tagOrBlank(song.genre);
    trackText = tagOrBlank(song.track);
    dateText = tagOrBlank(song.date);
    fileTypeText = fileTypeOf(file);
    // Rendered here once per song, so that drawInformation has no text to render.
    albumLine = renderUtf8(font, albumText, textColor);
    artistLine = renderUtf8(font, artistText, textColor);
    fileTypeLine = renderUtf8(font, "File Type: " + fileTypeText, textColor);
    genreLine = renderUtf8(font, "Genre: " + genreText, textColor);
    trackLine = renderUtf8(font, "Track: " + trackText, textColor);
    dateLine = renderUtf8(font, "Date: " + dateText, textColor);
    // This sets the block's load flag, so drawPanel holds back until the thread has delivered the
    // picture.
    artBlock->request(artPathOf(song, *config));
}

// Switches sides, marks the panel for redrawing and returns the command given to initFromSkin,
// which takes the place of the tap or key that caused the flip.
int ArtButton::flip()
{
    flipped = !flipped;
    selected = true;
    dirty = true;
    return command;
}

int ArtButton::processCommand(int input, const int xy[2])
{
    if (input < 1)
        return input;
    // The position is read for touches alone; the other commands work wherever xy points. A hold
    // inside the panel opens the popup without flipping.
    if (input == TOUCH_TAP || input == TOUCH_HOLD) {
        if (!inside(hitRect, xy[0], xy[1]))
            return input;
        return input == TOUCH_HOLD ? SHOW_CONTEXT_POPUP : flip();
    }
    if (input == MENU_SELECT)
        return selected ? command : MENU_SELECT;
    if (input == NP_FLIP_ART)
        return flip();
    return input;
}

// The result tells whether a redraw is still owed: dirty while a picture is pending, false after
// drawing or when there was nothing to draw.
bool ArtButton::drawPanel(SDL_Surface* screen, SDL_Surface* bg, bool force)
{
    // The thread may replace the picture while a request is pending.
    if (artBlock->load.load(std::memory_order_acquire))
        return dirty;
    if (!dirty && !force)
        return false;
    printLine("here " + std::to_string(clipRect.x));
    restoreBackground(screen, bg);
    if (flipped)
        drawInformation(screen);
    else
        blitAt(artBlock->art, screen, clipRect);
    dirty = false;
    return false;
}

void ArtButton::drawInformation(SDL_Surface* screen) const
{
    // Rows in line skips below the panel's top; rows 0, 1 and 4 stay empty.
    const std::pair<const SurfacePtr*, int> rows[] = {
        {&albumLine, 2}, {&artistLine, 3}, {&genreLine, 5},    {&trackLine, 6},
        {&dateLine, 7},  {&fileTypeLine, 8}, {&bitrateLine, 9},
    };
    // With a line skip of 14 and the panel's top at 50, the album stands at 50 + 28 = 78 and the
    // bitrate at 50 + 126 = 176. blitAt skips a row that has no surface.
    for (const auto& row : rows)
        blitAt(row.first->get(), screen, clipRect.x, clipRect.y + row.second * lineSkip);
}
