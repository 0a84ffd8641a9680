// What the browser test asks the running game (tests/web/page_test.js, through
// StudyRoomPage.test): where an object is on the page, what it shows (a day watched from the
// board while it plays), what the store holds, how a playback stands.
// Every action of a test is a real touch on the canvas; the writes are set-ups, as a driver
// script's: a class-wide number (`set`: a day that does not end in stress, say) and a scene
// loaded in the running game (`load`: the next screen without a reload, which would start a
// new run of the game, signed out).
#include <emscripten.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "app/page/page.h"
#include "app/page/page_display.h"
#include "app/session/playback.h"
#include "app/session/session.h"
#include "core/engine.h"
#include "core/object.h"
#include "core/prefs.h"
#include "core/registry.h"
#include "platform/common/looks.h"
#include "replay/recorder.h"

using platform::web::Page;

extern "C" {

// The object's box in CSS pixels of the page into out[0..3] (x, y, w, h); 0 when no object of
// that path is shown.
EMSCRIPTEN_KEEPALIVE int studyroom_test_rect(Page* page, const char* path, float* out) {
    const core::Object* o = page->shownEngine().findPath(path);
    if (!o || !o->shown()) return 0;
    platform::PixelRect r = platform::toPixels(page->viewport(), o->screenRect());
    double dpr = platform::web::canvasPixelRatio();
    out[0] = static_cast<float>(r.x / dpr);
    out[1] = static_cast<float>(r.y / dpr);
    out[2] = static_cast<float>(r.w / dpr);
    out[3] = static_cast<float>(r.h / dpr);
    return 1;
}

// The sprite a shown object draws now ("" none), into a buffer of the given size.
EMSCRIPTEN_KEEPALIVE void studyroom_test_look(Page* page, const char* path, char* out, int size) {
    std::string look;
    const core::Object* o = page->shownEngine().findPath(path);
    platform::ImageLook l;
    if (o && o->shown() && platform::imageLook(*o, page->time(), false, l)) look = *l.sprite;
    if (size <= 0) return;
    std::size_t n = look.copy(out, static_cast<std::size_t>(size - 1));
    out[n] = 0;
}

// The text of a shown object's label ("" none), into a buffer of the given size.
EMSCRIPTEN_KEEPALIVE void studyroom_test_text(Page* page, const char* path, char* out, int size) {
    std::string text;
    const core::Object* o = page->shownEngine().findPath(path);
    if (o && o->shown() && o->label()) text = o->label()->text;
    if (size <= 0) return;
    std::size_t n = text.copy(out, static_cast<std::size_t>(size - 1));
    out[n] = 0;
}

// The loaded scene's name.
EMSCRIPTEN_KEEPALIVE void studyroom_test_scene(Page* page, const char*, char* out, int size) {
    const std::string& name = page->shownEngine().sceneName();
    if (size <= 0) return;
    std::size_t n = name.copy(out, static_cast<std::size_t>(size - 1));
    out[n] = 0;
}

EMSCRIPTEN_KEEPALIVE int studyroom_test_pref_int(Page* page, const char* key, int absent) {
    return page->session().prefs().getInt(key, absent);
}

EMSCRIPTEN_KEEPALIVE double studyroom_test_pref_float(Page* page, const char* key, double absent) {
    return page->session().prefs().getFloat(key, static_cast<float>(absent));
}

// Writes the class-wide number Class.field; 0 when the game has no such field or refuses it.
EMSCRIPTEN_KEEPALIVE int studyroom_test_set(Page* page, const char* className, const char* field,
                                            double value) {
    const core::TypeInfo* t = page->session().registry().type(className);
    const core::ClassFieldInfo* f = t ? t->classField(field) : nullptr;
    // A whole number is written as the driver's `set` writes one, so whole-number fields take it.
    const bool whole = std::trunc(value) == value && std::fabs(value) < 9.0e15;
    if (!f || !f->set(page->session().engine(),
                      whole ? core::Value{static_cast<std::int64_t>(value)} : core::Value{value}))
        return 0;
    // As a script's `set`: the day no longer plays back from its inputs, so its score is not
    // sent as a verified day.
    page->session().recorder().changedFromOutside(std::string("set ") + className + "." + field);
    return 1;
}

// 1 when the game's services have nothing under way: no request in flight, no report waiting,
// a dealt seed in hand while a player is signed in.
EMSCRIPTEN_KEEPALIVE int studyroom_test_services_idle(Page* page) {
    return page->session().engine().services().idle() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void studyroom_test_load(Page* page, const char* scene) {
    page->session().engine().loadScene(scene);
}

EMSCRIPTEN_KEEPALIVE double studyroom_test_time(Page* page) {
    return page->time();
}

// Where a day played back stands: 0 none, 1 playing, 2 paused, 3 ended as recorded, 4 ended
// otherwise.
EMSCRIPTEN_KEEPALIVE int studyroom_test_playback(Page* page) {
    const app::Playback* p = page->playback();
    if (!p) return 0;
    if (p->finished()) return p->matched() ? 3 : 4;
    return p->paused() ? 2 : 1;
}

// The game as it stands now, had it not slept: the steps a doze left run first.
EMSCRIPTEN_KEEPALIVE void studyroom_test_wake(Page* page) {
    page->wake();
}

// The alpha a shown object's label is drawn at (clamped as the canvas clamps it); -1 none.
EMSCRIPTEN_KEEPALIVE double studyroom_test_alpha(Page* page, const char* path) {
    const core::Object* o = page->session().engine().findPath(path);
    if (!o || !o->shown() || !o->label()) return -1;
    const float a = o->label()->color.a;
    return a < 0 ? 0 : (a > 1 ? 1 : a);
}
}
