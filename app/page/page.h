#pragma once

#include <memory>
#include <optional>

#include "app/options.h"
#include "app/page/canvas_renderer.h"
#include "app/page/page_display.h"
#include "app/page/web_audio.h"
#include "core/fixed_step.h"
#include "core/math.h"
#include "core/ref.h"

namespace app {
class BoardWatch;
class Playback;
class Session;
}  // namespace app
namespace replay {
struct Replay;
}
namespace core {
class Object;
}

namespace platform::web {

// The game on the page: one session drawn on the canvas, played by touch, mouse and keys,
// heard through WebAudio and saved in the browser's storage. The browser calls frame() before
// each picture; the game advances in the fixed steps of the desktop window.
class Page {
  public:
    // Throws core::ConfigError for broken game data (the sound recipes are read later).
    explicit Page(const app::Options& options);
    ~Page();

    // Loads the first scene; false (printed) when it cannot be loaded.
    bool start();
    void frame();

    // Input in canvas pixels.
    void press(float x, float y);
    void move(float x, float y);
    void release();
    void key(const char* name);

    app::Session& session() { return *session_; }
    // What the page shows now: a day from the board being watched, else the session's own.
    core::Engine& shownEngine();
    // The day played back now (?replay=URL, or a board row); null when none.
    app::Playback* playback();
    const PixelRect& viewport() const { return renderer_.viewport(); }
    double time() const;

  private:
    const core::Object* heldButton() const;
    bool playingBack();

    app::Options options_;
    PageDisplay display_;
    std::unique_ptr<WebAudio> audio_;
    std::unique_ptr<replay::Replay> replay_;  // ?replay=URL's day, when it can be played
    std::unique_ptr<app::Session> session_;
    std::unique_ptr<app::Playback> playback_;
    std::unique_ptr<app::BoardWatch> watch_;
    core::Engine* lastShown_ = nullptr;
    CanvasRenderer renderer_;
    core::FixedStep clock_;
    int fastSteps_ = 0;  // a test's fast clock: this many steps per picture whatever the time
    double lastNow_ = -1;
    bool shown_ = false;
    bool soundDone_ = false;
    bool muted_ = false;
    core::Ref<core::Object> pressed_;
    std::optional<core::Vec2> pointer_;
};

}  // namespace platform::web
