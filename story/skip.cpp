#include "story/skip.h"

#include <functional>

#include "core/engine.h"
#include "core/registry.h"
#include "story/dialogue.h"

namespace story {

namespace {

// The handler goes on the button the component sits on; it holds the component by a
// reference that reads empty once the scene is gone.
template <class C>
void onOwnClick(C& self, const char* what, void (*act)(core::Engine&)) {
    core::Button* button = self.object().button();
    if (!button) {
        self.engine().log().line(self.object().path() + ": " + what + " sits on no button");
        return;
    }
    core::Ref<C> me(&self);
    button->onClick.push_back({[me, act] {
                                   if (C* c = me.get()) act(c->engine());
                               },
                               self.object().path() + ":" + what});
}

void toStageSelect(core::Engine& engine) {
    engine.loadScene("StageSelect");
}

}  // namespace

void Skip::start() {
    onOwnClick(*this, "Skip", &dialogue::leave);
}

void goout::start() {
    onOwnClick(*this, "goout", &toStageSelect);
}

void Skip::describe(core::Registry& registry) {
    registry.add<Skip>("Skip");
}

void goout::describe(core::Registry& registry) {
    registry.add<goout>("goout");
}

}  // namespace story
