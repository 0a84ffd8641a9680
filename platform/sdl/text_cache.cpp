#include "platform/sdl/text_cache.h"

#include <filesystem>

#include "core/log.h"

namespace platform::sdl {

std::string findFontFile(bool bold) {
    std::string path =
        std::string(kFontDir) + "/" + (bold ? "NanumGothicBold.ttf" : "NanumGothic.ttf");
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec) ? path : std::string();
}

TextCache::TextCache(SDL_Renderer* renderer, core::Log& log, Serials& serials)
    : renderer_(renderer),
      log_(log),
      serials_(serials),
      regular_(findFontFile(false)),
      bold_(findFontFile(true)) {
    if (bold_.empty()) bold_ = regular_;
    if (!ttf_.ok())
        log_.line(std::string("text: cannot start the font library: ") + TTF_GetError());
    else if (regular_.empty())
        log_.line(std::string("text: no font at ") + kFontDir +
                  "/NanumGothic.ttf: install the fonts-nanum package (tools/setup.sh does); "
                  "until then every label stays blank");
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

int TextCache::wrappedHeight(std::string_view text, int pixelSize, bool bold, int wrapW) {
    TTF_Font* f = font(pixelSize, bold);
    if (!f) return -1;
    std::string all(text);
    SurfacePtr s(TTF_RenderUTF8_Blended_Wrapped(f, all.c_str(), SDL_Color{255, 255, 255, 255},
                                                static_cast<Uint32>(wrapW)));
    return s ? s->h : -1;
}

TextCache::Picture TextCache::get(const core::Object& owner, const core::TextLabel& label,
                                  int pixelSize, int boxW, int boxH) {
    auto it = entries_.find(&owner);
    if (it != entries_.end() && it->second.key.matches(owner, label, pixelSize, boxW, boxH))
        return {it->second.texture.get(), it->second.w, it->second.h, it->second.serial};
    Entry& e = it != entries_.end() ? it->second : entries_[&owner];
    e.key.take(owner, label, pixelSize, boxW, boxH);
    e.texture.reset();
    e.w = e.h = 0;
    if (label.text.empty() || pixelSize <= 0) return {};
    const int size =
        labelTextSize(label.text, label.wrap, pixelSize, label.bold, boxW, boxH, *this);
    const int wrapW = wrapWidth(label.wrap, boxW);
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
        it = it->second.key.owner ? std::next(it) : entries_.erase(it);
}

void TextCache::dropAll() {
    entries_.clear();
    fonts_.clear();
}

}  // namespace platform::sdl
