#pragma once

#include "core/component.h"
#include "core/object.h"

namespace core {
class Registry;
}

namespace frontend {

// Marks the language button of the language the labels are in: the stored choice, else the
// device's, by the language rule. Kept every frame, so a press moves the mark at once while
// the labels themselves wait for their own fills.
class LanguageMark : public core::Component {
  public:
    void update() override;
    bool still() const override { return true; }  // it follows what only input changes
    static void describe(core::Registry& registry);

    core::ObjectRef korean, english;  // the marks on the two buttons
};

}  // namespace frontend
