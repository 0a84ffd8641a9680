#include "challenges/page_button.h"

#include <string>

#include "core/engine.h"
#include "core/registry.h"

namespace challenges {

namespace {

// The previous and the next page lie this many children away: the page size the screen was
// drawn for, whatever DisplayCount says.
constexpr int kPageOffset = 3;

}  // namespace

void PageButton::start() {
    Position.clear();
    core::Object* source = slotsFrom ? slotsFrom.get() : list.get();
    for (int i = 0; source && i < DisplayCount && i < source->childCount(); ++i)
        Position.push_back(source->child(i)->position);
}

void PageButton::update() {
    if (laidOut_) return;
    laidOut_ = true;
    core::Object* l = list.get();
    for (int i = 0; l && i < l->childCount(); ++i) {
        const bool onPage = i >= listCount && i < listCount + DisplayCount;
        show(i, onPage);
        if (onPage) place(i, i - listCount);
    }
}

void PageButton::show(int index, bool on) {
    core::Object* l = list.get();
    if (l && index >= 0 && index < l->childCount()) l->child(index)->setActive(on);
}

void PageButton::place(int index, int slot) {
    core::Object* l = list.get();
    if (!l || index < 0 || index >= l->childCount()) return;
    if (slot >= 0 && slot < static_cast<int>(Position.size()))
        l->child(index)->position = Position[static_cast<std::size_t>(slot)];
}

void PageButton::NextButton() {
    core::Object* l = list.get();
    if (!l || DisplayCount + listCount >= l->childCount()) return;
    listCount += DisplayCount;
    engine().log().line(std::to_string(listCount));
    for (int s = 0; s < DisplayCount; ++s) {
        show(listCount + s - kPageOffset, false);
        if (listCount + s < l->childCount()) {
            show(listCount + s, true);
            place(listCount + s, s);
        }
    }
}

void PageButton::PreButton() {
    core::Object* l = list.get();
    if (!l || listCount - DisplayCount < 0) return;
    listCount -= DisplayCount;
    engine().log().line(std::to_string(listCount));
    for (int s = 0; s < DisplayCount; ++s) {
        show(listCount + s, true);
        show(listCount + s + kPageOffset, false);
        place(listCount + s, s);
    }
}

void PageButton::describe(core::Registry& registry) {
    registry.add<PageButton>("PageButton")
        .field("list", &PageButton::list)
        .field("slotsFrom", &PageButton::slotsFrom)
        .optional()
        .field("DisplayCount", &PageButton::DisplayCount)
        .field("listCount", &PageButton::listCount)
        .property<int>("slots",
                       [](const PageButton& p) { return static_cast<int>(p.Position.size()); })
        .method("NextButton", &PageButton::NextButton)
        .method("PreButton", &PageButton::PreButton);
}

}  // namespace challenges
