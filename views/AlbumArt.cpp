/*
 * Requests a picture when the song changes and draws it once the shared art record has it ready.
 */
#include "views/AlbumArt.h"

#include "core/ChangeFlags.h"
#include "core/StatusPair.h"
#include "mpdclient/MpdClient.h"
#include "ui/SurfaceDraw.h"
#include "views/ArtBlock.h"
#include "views/ArtButton.h"

// Keeps the pointers without owning them. The corner is copied from rect now, so a later change to
// *rect moves the restored area but not the picture.
AlbumArt::AlbumArt(MpdConnection* conn, SDL_Surface* screen, SDL_Surface* bg, Config* config, SDL_Rect* rect,
                   ArtBlock* block)
    : conn(conn),
      screen(screen),
      bg(bg),
      position(makeRect(rect->x, rect->y, 0, 0)),
      rect(rect),
      config(config),
      artBlock(block)
{
}

void AlbumArt::updateStatus(int changed, const MpdStatus* status, int localChanged, const MpdStatus* localStatus)
{
    const StatusPair pair = mergeStatusPair(changed, status, localChanged, localStatus);
    if (!(pair.changed & SongChanged))
        return;
    MpdEntity* entity = readCurrentSong(conn);
    artBlock->request(entity != nullptr ? artPathOf(*entity->song, *config) : "");
    // Freed after the path has been built from its song.
    entityFree(entity);
    dirty = true;
}

bool AlbumArt::draw(bool force)
{
    // While a load is pending, dirty stays set and a later call draws.
    if ((!dirty && !force) || artBlock->load.load(std::memory_order_acquire))
        return false;
    restoreArea(bg, screen, *rect);
    blitAt(artBlock->art, screen, position);
    dirty = false;
    return true;
}
