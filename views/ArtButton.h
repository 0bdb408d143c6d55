#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <string>

#include "ui/Button.h"
#include "ui/SurfaceDraw.h"

class Config;
struct ArtBlock;
struct MpdConnection;
struct MpdEntity;
struct MpdSong;
struct MpdStatus;

// The full-screen player's album-art panel: it asks the album-art thread for
// the picture of each new song, draws it, and flips between the picture and
// lines of song information.
class ArtButton final : public Button {
public:
    // label is kept but never drawn; name forms the skin keys ("full_art").
    ArtButton(ArtBlock* block, const std::string& label, const std::string& name);
    ~ArtButton();

    // The rectangle of the keys "sk_" + name + "_x" ..., the information
    // font ("sk_font_main" at 10 points) and colour, the command of a flip.
    virtual void initFromSkin(Config* config, int command);
    // Follows the song (asking for its picture) and the bit rate; gives the
    // panel's dirty flag. Without a connection the song counts as none.
    bool updateSong(int changed, const MpdStatus* status, int localChanged, const MpdStatus* localStatus,
                    MpdConnection* conn, Config* config);
    // A tap inside flips the panel (the flip command), a hold inside asks for
    // the context popup; MENU_SELECT flips once the panel was flipped before.
    int processCommand(int input, const int xy[2]);
    // Not Button::draw: gives true while the requested picture is still
    // awaited (nothing is drawn then), so that the owner draws again.
    bool drawPanel(SDL_Surface* screen, SDL_Surface* bg, bool force);

    // " MP3", " OGG", " AAC", "FLAC" or " " for a file's extension.
    static std::string fileTypeOf(const std::string& file);

    bool selected = false;     // set by the first flip
    std::string label;
    int command = 0;           // what a flip yields (NP_FLIP_ART)
    TTF_Font* font = nullptr;  // the information font; null when it did not open
    SDL_Color textColor{255, 255, 255, 0};
    SDL_Rect hitRect{};        // the touch area
    ArtBlock* artBlock;
    std::string artistText;
    std::string albumText;
    std::string fileTypeText;
    std::string genreText;
    std::string trackText;
    std::string dateText;
    bool flipped = false;      // the information shows instead of the picture
    SurfacePtr artistLine;
    SurfacePtr albumLine;
    SurfacePtr fileTypeLine;
    SurfacePtr genreLine;
    SurfacePtr trackLine;
    SurfacePtr dateLine;
    SurfacePtr bitrateLine;
    int lineSkip = 0;

private:
    int flip();
    void takeSong(const MpdSong& song, Config* config);
    void drawInformation(SDL_Surface* screen) const;
};

// The daemon's current song ("currentsong"), or null without a connection
// or a song; the caller frees it with entityFree.
MpdEntity* readCurrentSong(MpdConnection* conn);
// Where a song's picture is looked up: "albumArtRoot" followed by the file.
std::string artPathOf(const MpdSong& song, const Config& config);
