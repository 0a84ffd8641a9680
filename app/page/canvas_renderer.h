#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/ref.h"
#include "platform/common/label_key.h"
#include "platform/common/looks.h"
#include "platform/common/text_fit.h"
#include "platform/common/view_mapping.h"

namespace core {
class Engine;
class Object;
struct TextLabel;
}  // namespace core

namespace platform::web {

// Turns what the engine shows into one list of drawing commands for the page's 2D canvas
// (page.js draws it): the whole canvas black, the camera's viewport in its clear colour, then
// every shown object in scene order. The browser decodes each SVG sprite and rasterises it once
// per size; a label is laid out by the desktop's fit rule and set once per text and size (a
// frame with a label whose font is still on its way is not shown). A frame that lists the same
// as the last one is not drawn again.
class CanvasRenderer : private TextMeasure {
  public:
    // dataDir: the game's data/ folder in the module's files.
    explicit CanvasRenderer(std::string dataDir);
    ~CanvasRenderer() override;

    // Lists the frame for a canvas of w × h pixels and has the page draw it if it changed (or
    // the last one could not be drawn whole). pressed: the button a finger holds down.
    // True when the canvas now shows this frame.
    bool draw(const core::Engine& engine, int w, int h, const core::Object* pressed);

    const PixelRect& viewport() const { return view_; }

  private:
    struct Text {
        LabelKey key;
        int id = 0;  // the page's picture of it; 0 none
        int w = 0, h = 0;
    };
    void addObject(const core::Object& o);
    void addImage(const core::Object& o, const PixelRect& r);
    void addLabel(const core::Object& o, const PixelRect& r);
    const Text* text(const core::Object& o, const core::TextLabel& label, int px, int boxW,
                     int boxH);
    int spriteId(const std::string& name);
    void sweep();
    int lineWidth(std::string_view line, int pixelSize, bool bold) override;
    int lineSkip(int pixelSize, bool bold) override;
    int wrappedHeight(std::string_view text, int pixelSize, bool bold, int wrapW) override;

    std::string dataDir_;
    std::vector<float> list_, last_;
    bool lastWhole_ = false;
    bool fontsComing_ = false;  // a label of this frame waits for its font
    PixelRect view_{};
    float scale_ = 0;
    double time_ = 0;
    const core::Object* pressed_ = nullptr;
    std::uint64_t frames_ = 0;
    std::unordered_map<std::string, int> sprites_;
    std::unordered_map<const core::Object*, Text> texts_;
    int nextText_ = 1;
};

}  // namespace platform::web
