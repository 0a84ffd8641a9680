#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/page/loop_layers.h"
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

    // The game's clock for the loops the page plays by itself: the engine's frame count, when
    // that frame's step fell due on the page's clock, and a step's length.
    struct Clock {
        std::int64_t frame = 0;
        double shownAtMs = 0;
        double stepMs = 0;
    };
    struct Drawn {
        bool whole = false;    // the page now shows this frame
        bool changed = false;  // the canvas had to be drawn again
        bool loopsOwn = true;  // every loop on screen is on a layer of its own
    };

    // Lists the frame for a canvas of w × h pixels and has the page draw it if it changed (or
    // the last one could not be drawn whole). pressed: the buttons fingers hold down. clock:
    // the loops go to layers of their own (LoopLayers); without it, all is on the canvas.
    Drawn draw(const core::Engine& engine, int w, int h,
               const std::vector<const core::Object*>& pressed, const Clock* clock);

    const PixelRect& viewport() const { return view_; }

  private:
    struct Text {
        LabelKey key;
        int id = 0;  // the page's picture of it; 0 none
        int w = 0, h = 0;
    };
    void findLoops(const core::Engine& engine);
    void placeInLoops(const core::Object& o, std::size_t at);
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
    std::vector<const core::Object*> pressed_;
    std::vector<LoopLayers::Candidate> loops_;
    LoopLayers layers_;
    std::uint64_t frames_ = 0;
    std::unordered_map<std::string, int> sprites_;
    std::unordered_map<const core::Object*, Text> texts_;
    int nextText_ = 1;
};

}  // namespace platform::web
