#pragma once

#include <cstdint>
#include <vector>

#include "core/loop_track.h"
#include "platform/common/view_mapping.h"

namespace core {
class Object;
}

namespace platform::web {

// The objects that only blink or bob along a loop (core::LoopTrack), drawn once each on a layer
// of their own over the canvas and moved by the browser's compositor in step with the game's
// clock, so that the canvas is drawn again only when something else changes and the game may
// sleep. An object goes to a layer when its commands of the frame list are all the loop moves
// and nothing drawn after it comes where the loop takes it; else it stays on the canvas.
class LoopLayers {
  public:
    // One loop's commands in the frame list: [begin, end) of the list, as CanvasRenderer lists
    // them (fill 9, sprite 11, text 10 numbers).
    struct Candidate {
        core::LoopTrack track;
        std::size_t begin = 0, end = 0;
        bool met = false;       // its target is on screen this frame
        bool sameSpace = true;  // every object of it moves with the loop's target
    };

    ~LoopLayers();

    // Takes the frame's candidates: those that can be layers are shown on the page's layers
    // (made again when their picture or their loop changed) and their commands cut out of the
    // list; the others stay. frame: the engine's frame count; shownAtMs: when this frame's
    // step fell due on the page's clock. True when every candidate is on a layer.
    bool take(std::vector<Candidate>& candidates, std::vector<float>& list, const PixelRect& view,
              std::int64_t frame, double shownAtMs, double stepMs);
    // Every layer off the page (a frame without loops, a test's fast clock).
    void clear();
    int shown() const { return static_cast<int>(layers_.size()); }

  private:
    struct Layer {
        const core::Object* target = nullptr;
        int id = 0;
        int kind = 0;
        std::vector<float> content, keys;
        std::int64_t frame = 0;  // the frame whose look is the loop's first key
        double atMs = 0;         // when that frame's step fell due
        bool seen = false;
    };
    bool stillValid(const Layer& l, const std::vector<float>& content,
                    const std::vector<float>& keys, int kind, std::int64_t frame, double shownAtMs,
                    double stepMs) const;

    std::vector<Layer> layers_;
    int nextId_ = 1;
};

}  // namespace platform::web
