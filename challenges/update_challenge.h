#pragma once

#include "core/component.h"
#include "core/object.h"

namespace core {
class Registry;
}

namespace challenges {

// The challenge screen's sorting pass: completed items move from the open list into the clear
// list, in the order they had, and take their completed look.
class UpdateChallenge : public core::Component {
  public:
    // Runs after the rate pass, whose texts it reads: the scene puts it after ScanChall.
    void start() override { UpdateChall(); }
    void UpdateChall();
    static void describe(core::Registry& registry);

    // --- scene-supplied
    core::ObjectRef ClearList, NoClearList;

    // --- run-time
    core::ObjectRef temp;
    core::PartRef<core::TextLabel> Rate;
};

}  // namespace challenges
