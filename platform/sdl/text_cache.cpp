#include "platform/sdl/text_cache.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "core/log.h"

namespace platform::sdl {

std::string findFontFile(const std::string& dataDir, bool bold) {
    const char* name = bold ? "NanumGothicBold.ttf" : "NanumGothic.ttf";
    for (const std::string& dir :
         {dataDir + "/fonts", std::string("/usr/share/fonts/truetype/nanum")}) {
        std::string path = dir + "/" + name;
        std::error_code ec;
        if (std::filesystem::is_regular_file(path, ec)) return path;
    }
    return {};
}

TextCache::TextCache(SDL_Renderer* renderer, std::string dataDir, core::Log& log, Serials& serials)
    : renderer_(renderer),
      log_(log),
      serials_(serials),
      regular_(findFontFile(dataDir, false)),
      bold_(findFontFile(dataDir, true)) {
    if (bold_.empty()) bold_ = regular_;
    if (!ttf_.ok())
        log_.line(std::string("text: cannot start the font library: ") + TTF_GetError());
    else if (regular_.empty())
        log_.line("text: no Nanum Gothic font in " + dataDir +
                  "/fonts or the system; labels stay blank");
}

TTF_Font* TextCache::font(int pixelSize, bool bold) {
    auto key = std::make_pair(pixelSize, bold);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second.get();
    FontPtr f;
    if (ttf_.ok() && !regular_.empty())
        f.reset(TTF_OpenFont((bold ? bold_ : regular_).c_str(), pixelSize));
    if (!f && !warned_ && !regular_.empty()) {
        warned_ = true;
        log_.line(std::string("text: cannot open the font: ") + TTF_GetError());
    }
    return fonts_.emplace(key, std::move(f)).first->second.get();
}

bool TextCache::current(const Entry& e, const core::Object& owner, const core::TextLabel& label,
                        int pixelSize, int boxW, int boxH) const {
    // An entry of a destroyed object whose address came back for a new one is not current.
    if (e.owner.get() != &owner) return false;
    if (e.pixelSize != pixelSize || e.boxW != boxW || e.boxH != boxH) return false;
    if (e.revision == label.revision) return true;
    return e.bold == label.bold && e.wrap == label.wrap && e.align == label.align &&
           e.text == label.text;
}

int TextCache::lineWidth(std::string_view line, int pixelSize, bool bold) {
    TTF_Font* f = font(pixelSize, bold);
    if (!f) return -1;
    int w = 0, h = 0;
    std::string text(line);
    return TTF_SizeUTF8(f, text.c_str(), &w, &h) == 0 ? w : 0;
}

int TextCache::lineSkip(int pixelSize, bool bold) {
    TTF_Font* f = font(pixelSize, bold);
    return f ? TTF_FontLineSkip(f) : 0;
}

int TextCache::wrappedSize(const std::string& text, int pixelSize, bool bold, int wrapW, int boxH) {
    // Wrapped text grows in lines as it shrinks in width, so each pass scales by the root of
    // the height it overshoots by; a few passes settle it.
    int size = pixelSize;
    for (int pass = 0; pass < 4 && size > 1; ++pass) {
        TTF_Font* f = font(size, bold);
        if (!f) return size;
        SurfacePtr s(TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), SDL_Color{255, 255, 255, 255},
                                                    static_cast<Uint32>(wrapW)));
        if (!s || boxH <= 0 || s->h <= boxH) break;
        double fit = std::sqrt(static_cast<double>(boxH) / s->h);
        size = std::max(1, std::min(size - 1, static_cast<int>(size * fit)));
    }
    return size;
}

TextCache::Picture TextCache::get(const core::Object& owner, const core::TextLabel& label,
                                  int pixelSize, int boxW, int boxH) {
    auto it = entries_.find(&owner);
    if (it != entries_.end() && current(it->second, owner, label, pixelSize, boxW, boxH)) {
        it->second.revision = label.revision;
        return {it->second.texture.get(), it->second.w, it->second.h, it->second.serial};
    }
    Entry& e = it != entries_.end() ? it->second : entries_[&owner];
    e.owner.reset(const_cast<core::Object*>(&owner));
    e.revision = label.revision;
    e.text = label.text;
    e.pixelSize = pixelSize;
    e.boxW = boxW;
    e.boxH = boxH;
    e.bold = label.bold;
    e.wrap = label.wrap;
    e.align = label.align;
    e.texture.reset();
    e.w = e.h = 0;
    if (label.text.empty() || pixelSize <= 0) return {};
    // A little air on either side, as the one-line fit leaves.
    const int wrapW = label.wrap && boxW > 0 ? boxW - boxW / 10 : 0;
    const int size = wrapW > 0
                         ? wrappedSize(label.text, pixelSize, label.bold, wrapW, boxH)
                         : fittedTextSize(label.text, pixelSize, label.bold, boxW, boxH, *this);
    TTF_Font* f = font(size, label.bold);
    if (!f) return {};
    TTF_SetFontWrappedAlign(f, label.align == core::Align::Left    ? TTF_WRAPPED_ALIGN_LEFT
                               : label.align == core::Align::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                   : TTF_WRAPPED_ALIGN_CENTER);
    SurfacePtr s(TTF_RenderUTF8_Blended_Wrapped(
        f, label.text.c_str(), SDL_Color{255, 255, 255, 255}, static_cast<Uint32>(wrapW)));
    if (!s) return {};
    e.texture.reset(SDL_CreateTextureFromSurface(renderer_, s.get()));
    if (!e.texture) return {};
    ++renders_;
    SDL_SetTextureBlendMode(e.texture.get(), SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(e.texture.get(), SDL_ScaleModeNearest);
    e.w = s->w;
    e.h = s->h;
    e.serial = serials_.take();
    return {e.texture.get(), e.w, e.h, e.serial};
}

void TextCache::sweep() {
    for (auto it = entries_.begin(); it != entries_.end();)
        it = it->second.owner ? std::next(it) : entries_.erase(it);
}

void TextCache::dropAll() {
    entries_.clear();
    fonts_.clear();
}

}  // namespace platform::sdl
