#include "challenges/view_contents_control.h"

#include "core/engine.h"
#include "core/prefs.h"
#include "core/registry.h"
#include "save/keys.h"

namespace challenges {

namespace {

void look(core::PartRef<core::Image>& button, const core::SpriteName& sprite) {
    if (core::Image* image = button.get()) image->sprite = sprite.name;
}

}  // namespace

void ViewContentsControl::holdInScrollView(core::ObjectRef& list) {
    core::Object* view = engine().findShown("Scroll View");
    if (core::ScrollView* scroll = view ? view->scroll() : nullptr) {
        scroll->content.reset(list.get());
        scroll->offset = 0;
    }
}

void ViewContentsControl::ViewNoclear() {
    holdInScrollView(NoClearList);
    core::setActive(ClearList, false);
    core::setActive(NoClearList, true);
}

void ViewContentsControl::Viewclear() {
    holdInScrollView(ClearList);
    core::setActive(ClearList, true);
    core::setActive(NoClearList, false);
}

void ViewContentsControl::RedChangeImage() {
    look(RButton, R_pressed);
    look(BButton, B_sprite);
}

void ViewContentsControl::BlueChangeImage() {
    look(RButton, R_sprite);
    look(BButton, B_pressed);
}

void ViewContentsControl::clearimg() {
    core::Object* list = ClearList.get();
    core::Object* first = list ? list->child(0) : nullptr;
    core::Object* stamp = first ? first->child("clear") : nullptr;
    if (!stamp) return;
    stamp->setActive(true);
    engine().log().line("clear image shown: " + first->name());
}

void ViewContentsControl::CheckCallInit() {
    save::write(engine().prefs(), save::kCheckCall, 0);
}

void ViewContentsControl::describe(core::Registry& registry) {
    registry.add<ViewContentsControl>("ViewContentsControl")
        .field("NoClearList", &ViewContentsControl::NoClearList)
        .field("ClearList", &ViewContentsControl::ClearList)
        .field("RButton", &ViewContentsControl::RButton)
        .field("BButton", &ViewContentsControl::BButton)
        .field("R_sprite", &ViewContentsControl::R_sprite)
        .field("B_sprite", &ViewContentsControl::B_sprite)
        .field("R_pressed", &ViewContentsControl::R_pressed)
        .field("B_pressed", &ViewContentsControl::B_pressed)
        .method("ViewNoclear", &ViewContentsControl::ViewNoclear)
        .method("Viewclear", &ViewContentsControl::Viewclear)
        .method("RedChangeImage", &ViewContentsControl::RedChangeImage)
        .method("BlueChangeImage", &ViewContentsControl::BlueChangeImage)
        .method("clearimg", &ViewContentsControl::clearimg)
        .method("CheckCallInit", &ViewContentsControl::CheckCallInit);
}

}  // namespace challenges
