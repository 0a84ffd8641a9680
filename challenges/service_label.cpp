#include "challenges/service_label.h"

namespace challenges {

void ServiceLabel::update() {
    if (core::TextLabel* l = label.get()) l->setText(wanted());
}

bool ServiceLabel::still() const {
    const core::TextLabel* l = label.get();
    return !l || l->text == wanted();
}

}  // namespace challenges
