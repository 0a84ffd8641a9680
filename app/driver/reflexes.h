#pragma once

#include <vector>

#include "app/driver/conditions.h"
#include "app/driver/input_actions.h"
#include "app/driver/names.h"

namespace core {
class Engine;
}

namespace app {

// A standing `on COND click|touch TARGET`.
struct Reflex {
    Condition when;
    Action action = Action::Click;
    ObjectName target;
};

// The reflexes of a run, in the order they were written.
class Reflexes {
  public:
    void add(const Reflex& r) { list_.push_back(&r); }
    void clear() { list_.clear(); }
    bool empty() const { return list_.empty(); }

    // Before a frame: each reflex whose condition holds queues its action once, if its target
    // is there to take it; one that cannot act does nothing this frame.
    void apply(core::Engine& engine) const;

  private:
    // The parsed script owns the reflexes; it outlives the run.
    std::vector<const Reflex*> list_;
};

}  // namespace app
