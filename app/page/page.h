#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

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

    // Input in canvas pixels, per finger (the mouse is a finger of its own): each finger that
    // lands presses what it lands on, in the order the browser lists them.
    void press(long finger, float x, float y);
    void move(long finger, float x, float y);
    void release(long finger);
    void key(const char* name);

    // Ends a doze at once, running the steps slept through: input does, before it lands, and
    // so does a test that reads the game as it stands now.
    void wake();

    app::Session& session() { return *session_; }
    // What the page shows now: a day from the board being watched, else the session's own.
    core::Engine& shownEngine();
    // The day played back now (?replay=URL, or a board row); null when none.
    app::Playback* playback();
    const PixelRect& viewport() const { return renderer_.viewport(); }
    double time() const;

  private:
    // Drops a playback that has been left, then says whether one is shown.
    bool playingBack();
    struct Finger {
        long id = 0;
        core::Ref<core::Object> pressed;
        std::optional<core::Vec2> at;
    };
    std::vector<const core::Object*> heldButtons() const;
    Finger& finger(long id);
    // Runs the steps due by now: all of them after a doze, whose steps changed nothing.
    int runDue(double now, bool afterDoze);
    // Stops the frames while nothing but the loops on their layers can change, until the
    // next step that may change something falls due (or input comes, which wakes it first).
    void dozeIfStill(const CanvasRenderer::Drawn& drawn);
    // The page's language follows the one its labels were given on the scene's first frame.
    void followLanguage();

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
    bool dozing_ = false;
    std::vector<Finger> fingers_;
    std::string langScene_;
    bool langDue_ = false;
    int lang_ = -1;  // 0 Korean, 1 English, as told to the page
};

}  // namespace platform::web
