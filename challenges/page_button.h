#pragma once

#include <vector>

#include "core/component.h"
#include "core/math.h"
#include "core/object.h"

namespace core {
class Registry;
}

namespace challenges {

// Shows the children of a list a page at a time, each page's children in the same slots.
class PageButton : public core::Component {
  public:
    void start() override;
    // The lists are sorted on the screen's first frame, after the slots were taken: the first
    // update shows the page as the sorted list has it, so the scene need not guess it.
    void update() override;
    // Once the first page is shown only a press turns it.
    bool still() const override { return laidOut_; }
    void NextButton();
    void PreButton();
    static void describe(core::Registry& registry);

    // --- scene-supplied
    core::ObjectRef list;
    // Where the slots are taken from when not from the list's own first children (a list that
    // starts empty); optional.
    core::ObjectRef slotsFrom;
    int DisplayCount = 3;
    int listCount = 0;

    // --- run-time: the slot positions of every page
    std::vector<core::Vec3> Position;

  private:
    void show(int index, bool on);
    void place(int index, int slot);
    bool laidOut_ = false;
};

}  // namespace challenges
