/*
 * Proves a skin usable by throwing std::runtime_error at the first check that fails. The order
 * matters: settings first, then the font they name, then the row height measured from that font.
 */
#include "core/SkinCheck.h"

#include "core/Config.h"

#include <memory>
#include <stdexcept>

void requireSkinSettings(const Config& config, const std::string& skinName)
{
    for (const char* key : {"sk_screen_width", "sk_screen_height", "sk_font_main", "sk_font_main_size"}) {
        if (config.getItem(key).empty())
            throw std::runtime_error("CONFIG: skins/" + skinName + "/skin.conf does not set " + key);
    }
}

// The caller owns the returned font and must close it; it is never null.
TTF_Font* openMainFont(const Config& config)
{
    const std::string fontFile = config.getItem("sk_font_main");
    TTF_Font* font = TTF_OpenFont(fontFile.c_str(), config.getItemAsNum("sk_font_main_size"));
    if (!font)
        throw std::runtime_error("Unable to open the main font \"" + fontFile + "\": " + TTF_GetError());
    return font;
}

int mainRowHeight(TTF_Font* font, const Config& config)
{
    // The cast drops the fraction: a line skip of 15 times 1.25 is 18.75 and gives 18, while 12
    // times 0.05 gives 0 and throws.
    const int rowHeight = static_cast<int>(static_cast<float>(TTF_FontLineSkip(font))
                                           * config.getItemAsFloat("sk_font_main_extra_spacing"));
    if (rowHeight <= 0)
        throw std::runtime_error("The main font gives a row height of 0: check sk_font_main_extra_spacing");
    return rowHeight;
}

void requireStartableSkin(const std::string& skinName)
{
    const Config skin("skins/" + skinName + "/skin.conf");
    requireSkinSettings(skin, skinName);
    // The unique_ptr closes the font even when mainRowHeight throws.
    const std::unique_ptr<TTF_Font, void (*)(TTF_Font*)> font(openMainFont(skin), TTF_CloseFont);
    mainRowHeight(font.get(), skin);
}
