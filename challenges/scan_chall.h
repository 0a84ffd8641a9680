#pragma once

#include "core/component.h"
#include "core/object.h"

namespace core {
class Registry;
}

namespace challenges {

// The challenge screen's rate pass: sends the progress of the time and the father and dog
// challenges, writes every item's completion rate and shows the completion marker when the
// number of completed challenges changed since the last visit.
class ScanChall : public core::Component {
  public:
    void start() override;
    static void describe(core::Registry& registry);

    // --- scene-supplied
    core::ObjectRef NoClearList;  // the open list
    core::ObjectRef CheckCall;    // the completion marker

    // --- run-time
    core::ObjectRef temp;
    core::PartRef<core::TextLabel> Rate;
    float Calrate = 0;

  private:
    void report();
    // Writes Calrate as a whole percent, at most 100.
    void writeRate();
};

}  // namespace challenges
