#pragma once

#include <string>

#include "core/component.h"
#include "core/object.h"

namespace challenges {

// A label that says what the game service and the player's language choice say now, written
// again every frame. Both change only when the service answers (the page stays awake while a
// request is under way) or on the player's input, so while the label already reads what it
// would write, its frames change nothing and the game may sleep.
class ServiceLabel : public core::Component {
  public:
    void update() final;
    bool still() const final;

    core::PartRef<core::TextLabel> label;

  protected:
    // What the label should read now.
    virtual std::string wanted() const = 0;

    // The label as a field of the derived type, for its description.
    template <class C>
    static core::PartRef<core::TextLabel> C::*labelField() {
        return static_cast<core::PartRef<core::TextLabel> C::*>(&ServiceLabel::label);
    }
};

}  // namespace challenges
