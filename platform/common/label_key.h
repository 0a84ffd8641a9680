#pragma once

#include <cstdint>
#include <string>

#include "core/object.h"
#include "core/parts.h"
#include "core/ref.h"

namespace platform {

// What a label's cached picture was made from: the window's text cache and the page's canvas
// keep one per label and make a new picture only when this no longer matches.
struct LabelKey {
    core::Ref<core::Object> owner;
    std::uint32_t revision = 0;
    std::string text;
    int pixelSize = 0, boxW = 0, boxH = 0;
    bool bold = false;
    bool wrap = false;
    core::Align align = core::Align::Center;

    // True when the picture still shows the label at this size; a label whose text was set
    // again to the same words keeps its picture and only its revision is taken.
    bool matches(const core::Object& o, const core::TextLabel& label, int px, int w, int h) {
        // An entry of a destroyed object whose address came back for a new one is not current.
        if (owner.get() != &o || pixelSize != px || boxW != w || boxH != h) return false;
        if (revision != label.revision && !(bold == label.bold && wrap == label.wrap &&
                                            align == label.align && text == label.text))
            return false;
        revision = label.revision;
        return true;
    }

    void take(const core::Object& o, const core::TextLabel& label, int px, int w, int h) {
        owner.reset(const_cast<core::Object*>(&o));
        revision = label.revision;
        text = label.text;
        pixelSize = px;
        boxW = w;
        boxH = h;
        bold = label.bold;
        wrap = label.wrap;
        align = label.align;
    }
};

}  // namespace platform
