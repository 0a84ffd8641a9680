#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>

#include "core/object.h"
#include "core/parts.h"
#include "core/ref.h"
#include "platform/common/label_key.h"
#include "platform/common/text_fit.h"
#include "platform/sdl/draw_list.h"
#include "platform/sdl/sdl_handles.h"

namespace core {
class Log;
}

namespace platform::sdl {

// The game draws its labels with Nanum Gothic from the system's fonts-nanum package; the font
// files are not part of the game's data.
inline constexpr const char* kFontDir = "/usr/share/fonts/truetype/nanum";
// The regular or bold face's file; empty when the package is not installed.
std::string findFontFile(bool bold);

// Text labels rasterised with Nanum Gothic. Each label keeps its texture until its revision
// moves on and its text, size, weight or box really differ; a colour change only changes how
// the white glyphs are tinted, so a blinking label is never rasterised again. Labels are fitted
// to their boxes by the rule the page shares (platform/common/text_fit.h).
class TextCache : private TextMeasure {
  public:
    TextCache(SDL_Renderer* renderer, core::Log& log, Serials& serials);

    struct Picture {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        std::uint64_t serial = 0;
    };
    // pixelSize: the font size on the target; boxW, boxH: the label's box there (0: no limit).
    Picture get(const core::Object& owner, const core::TextLabel& label, int pixelSize, int boxW,
                int boxH);

    // Forgets the labels of destroyed objects; cheap, called every so many frames.
    void sweep();
    // Forgets every font size and texture (the picture is drawn at another scale now).
    void dropAll();

    std::size_t renders() const { return renders_; }
    bool fontsFound() const { return !regular_.empty(); }

  private:
    struct Entry {
        LabelKey key;
        TexturePtr texture;
        int w = 0, h = 0;
        std::uint64_t serial = 0;
    };
    TTF_Font* font(int pixelSize, bool bold);
    int lineWidth(std::string_view line, int pixelSize, bool bold) override;
    int lineSkip(int pixelSize, bool bold) override;
    int wrappedHeight(std::string_view text, int pixelSize, bool bold, int wrapW) override;

    TtfLibrary ttf_;
    SDL_Renderer* renderer_;
    core::Log& log_;
    Serials& serials_;
    std::string regular_, bold_;
    std::map<std::pair<int, bool>, FontPtr> fonts_;
    std::unordered_map<const core::Object*, Entry> entries_;
    std::size_t renders_ = 0;
    bool warned_ = false;
};

}  // namespace platform::sdl
