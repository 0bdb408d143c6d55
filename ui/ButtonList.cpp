/*
 * Builds the indicators that the skin's list names and hands each frame's command, status and draw
 * on to the ones that exist. The constructor fills the slots through build(); a slot whose name is
 * not in the list stays null, so the later methods test each one before use. The seek bar comes
 * last and is called apart from the others for commands and draws, because it also takes the
 * connection or the frame time.
 */
#include "ui/ButtonList.h"

#include "core/Config.h"
#include "ui/RndButton.h"
#include "ui/RndRptButton.h"
#include "ui/RptButton.h"
#include "ui/SeekButton.h"
#include "ui/VolButton.h"

#include <cstdio>

namespace {

// A name repeated in the list builds its button again: the new one takes
// the place of the earlier one, which goes.
template <class T> T* replace(T*& slot, T* made)
{
    // T is the button's own class, which the delete needs because Button has no virtual
    // destructor. On a first build the slot is null and nothing is freed.
    delete slot;
    slot = made;
    return made;
}

} // namespace

ButtonList::ButtonList(MpdConnection* conn, SDL_mutex* mutex, SDL_Surface* screen, SDL_Surface* bg,
    Config* config, const VolumeScale& scale)
    : conn(conn)
    , mutex(mutex)
    , screen(screen)
    , bg(bg)
    , config(config)
    , vol(nullptr)
    , rndrpt(nullptr)
    , rnd(nullptr)
    , rpt(nullptr)
    , seek(nullptr)
{
    // Only an item that a comma follows counts, taken exactly as written.
    const std::string list = config->getItem("sk_btn_list");
    // With "vol,rnd,seek" the commas are at 3 and 7; after start = 8 no comma is left, so "seek"
    // is not built.
    std::string::size_type start = 0;
    for (std::string::size_type comma = list.find(','); comma != std::string::npos;
         comma = list.find(',', start)) {
        build(list.substr(start, comma - start), scale);
        start = comma + 1;
    }
}

ButtonList::~ButtonList()
{
    delete rnd;
    delete rpt;
    delete rndrpt;
    delete vol;
    delete seek;
}

void ButtonList::build(const std::string& item, const VolumeScale& scale)
{
    const std::string key = "sk_" + item;
    if (key == "sk_vol")
        replace(vol, new VolButton())->init(config, scale);
    else if (key == "sk_rndrpt")
        replace(rndrpt, new RndRptButton())->init(config);
    else if (key == "sk_rnd")
        replace(rnd, new RndButton())->init(config);
    else if (key == "sk_rpt")
        replace(rpt, new RptButton())->init(config);
    else if (key == "sk_seek")
        replace(seek, new SeekButton("seek"))->init(config);
}

int ButtonList::processCommand(int command, int xy[2])
{
    if (command <= 0)
        return command;
    int result = command;
    // A button that returns the command unchanged did not take it, and the next one is asked.
    if (vol && (result = vol->processCommand(command, xy)) != command)
        return result;
    if (rndrpt && (result = rndrpt->processCommand(command, xy)) != command)
        return result;
    if (rnd && (result = rnd->processCommand(command, xy)) != command)
        return result;
    if (rpt && (result = rpt->processCommand(command, xy)) != command)
        return result;
    return seek ? seek->processCommand(command, xy, conn) : command;
}

void ButtonList::updateStatus(
    int changed, const MpdStatus* status, int localChanged, const MpdStatus* localStatus)
{
    Button* const buttons[] = {vol, rndrpt, rnd, rpt, seek};
    for (Button* button : buttons)
        if (button)
            button->updateStatus(changed, status, localChanged, localStatus);
}

bool ButtonList::draw(bool force, int frameTime, bool covered)
{
    bool drew = false;
    Button* const buttons[] = {vol, rndrpt, rnd, rpt};
    for (Button* button : buttons) {
        if (!button)
            continue;
        // Each draws exactly when forced or dirty.
        drew = drew || force || button->dirty;
        // Must follow the dirty test above, since a draw can clear the flag.
        button->draw(screen, bg, force);
    }
    if (seek)
        seek->drawWithTime(screen, bg, force, frameTime, covered);
    return drew;
}

int ButtonList::elapsedSeconds() const
{
    return seek ? seek->elapsedSeconds() : 0;
}

std::string ButtonList::elapsedForFileName() const
{
    const int elapsed = elapsedSeconds();
    // 3725 seconds give 62 minutes and 3725 - 3720 = 5 seconds: "062_05".
    const int minutes = elapsed / 60;
    char text[32];
    std::snprintf(text, sizeof text, "%03d_%02d", minutes, elapsed - 60 * minutes);
    return text;
}
