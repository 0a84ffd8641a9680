#include "platform/sdl/window_app.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <exception>
#include <string_view>

#include "core/engine.h"
#include "core/fixed_step.h"
#include "core/log.h"
#include "core/presented_frame.h"
#include "core/scene_loader.h"
#include "platform/sdl/frame_cache.h"
#include "platform/sdl/key_map.h"
#include "platform/sdl/scene_renderer.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_handles.h"
#include "platform/sdl/synthetic_events.h"
#include "platform/sdl/window_display.h"
#include "services/game_services.h"

namespace platform::sdl {

namespace {

using NoAudio = core::SilentAudio;

constexpr int kSettleFrames = 8;
constexpr std::chrono::milliseconds kRefreshEvery{500};

// Paces the loop at the display's rate in frames that present nothing.
void waitForNextFrame(std::chrono::steady_clock::time_point& next,
                      std::chrono::steady_clock::duration period) {
    using namespace std::chrono;
    auto now = steady_clock::now();
    if (next < now - period) next = now;
    next += period;
    if (next > now) SDL_Delay(static_cast<Uint32>(duration_cast<milliseconds>(next - now).count()));
}

bool saveTarget(SDL_Renderer* renderer, const std::string& path, core::Log& log) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    if (s &&
        SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) ==
            0 &&
        IMG_SavePNG(s.get(), path.c_str()) == 0)
        return true;
    log.line("window: cannot save " + path + ": " + SDL_GetError());
    return false;
}

}  // namespace

struct WindowApp::Impl {
    Impl(WindowConfig c, core::Log& l)
        : config(std::move(c)),
          log(l),
          display(config.screenshotDir, config.width, config.height) {}
    ~Impl() {
        frame.reset();
        scene.reset();
        audio.reset();
        renderer.reset();
        window.reset();
        // All of SDL, not just video: its D-Bus link to the desktop goes only with SDL_Quit.
        if (video) SDL_Quit();
    }

    bool open();
    int run(core::Engine& engine);
    void handle(const SDL_Event& e, core::Engine& engine);
    void press(int x, int y, core::Engine& engine);
    void track(int x, int y);
    std::optional<core::Vec2> virtualPoint(int x, int y) const;
    void pushSynthetic(const SyntheticStep& s, std::vector<std::string>& shots);
    const core::Object* heldButton() const;
    void present(bool onlyChanges);
    core::Engine& follow(core::Engine& own);

    WindowConfig config;
    core::Log& log;
    WindowDisplay display;
    NoAudio noAudio;
    std::unique_ptr<SdlAudio> audio;
    bool video = false;
    WindowPtr window;
    RendererPtr renderer;
    std::unique_ptr<SceneRenderer> scene;
    std::unique_ptr<FrameCache> frame;
    SyntheticInput input{{}};

    core::Ref<core::Object> pressed;
    std::optional<core::Vec2> pointer;
    bool minimised = false;
    bool fullscreen = false;
    bool muted = false;
    bool quit = false;
    bool onSurface = false;  // drawing on the window's surface (see open())
    // Frames still to present whatever they show: the window lost its picture, has none yet or
    // changed size (a resized window takes a few frames to settle on its new buffers).
    int mustShow = kSettleFrames;
    std::optional<std::chrono::steady_clock::time_point> firstFrame;
    std::function<void()> beforeFrame;
    std::function<void(bool)> gameWork;
    WindowApp::Playback playback;
    core::Engine* backNow = nullptr;   // the engine played back this picture; null: none
    core::Engine* attached = nullptr;  // the engine the sound and the screen follow
    bool foreign = false;              // it is not the one run() was given
    std::function<void(const std::string&)> otherKey;
};

bool WindowApp::Impl::open() {
    std::string events = config.events;
    if (events.empty())
        if (const char* v = std::getenv("STUDYROOM_WINDOW_EVENTS")) events = v;
    ParsedSteps steps = parseSyntheticSteps(events);
    if (!steps.error.empty()) {
        log.line(steps.error);
        return false;
    }
    input = SyntheticInput(std::move(steps.steps));

    // The sound device first: its clips are synthesised on a thread of its own while the
    // window opens and the first frames are drawn.
    try {
        audio = std::make_unique<SdlAudio>(config.gameData, log);
    } catch (const std::exception& e) {
        log.line(std::string("sound: ") + e.what());
        return false;
    }

    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        log.line(std::string("window: no video: ") + SDL_GetError());
        return false;
    }
    video = true;
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (config.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    fullscreen = config.fullscreen;
    window.reset(SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                  SDL_WINDOWPOS_CENTERED, config.width, config.height, flags));
    if (!window) {
        log.line(std::string("window: cannot open: ") + SDL_GetError());
        return false;
    }
    // SDL's software renderer draws on the window's own surface, which keeps its pixels between
    // frames: a frame that changes a little redraws and sends only the rectangles it changed,
    // where a GPU renderer would have to put the whole picture out again. It also leaves the
    // graphics driver unloaded. STUDYROOM_RENDERER=gpu picks the accelerated renderer.
    const char* choice = std::getenv("STUDYROOM_RENDERER");
    if (!(choice && std::string_view(choice) == "gpu")) {
        // The window system's own picture memory, not a GPU texture behind the surface.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        renderer.reset(SDL_CreateRenderer(window.get(), -1, SDL_RENDERER_SOFTWARE));
        onSurface = renderer != nullptr;
    }
    Uint32 rflags = SDL_RENDERER_ACCELERATED | (config.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    if (!renderer) renderer.reset(SDL_CreateRenderer(window.get(), -1, rflags));
    if (!renderer)
        renderer.reset(SDL_CreateRenderer(
            window.get(), -1,
            SDL_RENDERER_SOFTWARE | (config.vsync ? SDL_RENDERER_PRESENTVSYNC : 0)));
    if (!renderer) {
        log.line(std::string("window: no renderer: ") + SDL_GetError());
        return false;
    }
    display.attach(window.get(), renderer.get());
    return true;
}

void WindowApp::Impl::present(bool onlyChanges) {
    SDL_RenderFlush(renderer.get());
    const auto& rects = frame->lastDamage().rects();
    if (onlyChanges && !frame->lastWasWhole() && !rects.empty())
        SDL_UpdateWindowSurfaceRects(window.get(), rects.data(), static_cast<int>(rects.size()));
    else
        SDL_UpdateWindowSurface(window.get());
}

std::optional<core::Vec2> WindowApp::Impl::virtualPoint(int x, int y) const {
    if (!scene) return std::nullopt;
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window.get(), &ww, &wh);
    if (ww <= 0 || wh <= 0) return std::nullopt;
    // Mouse points are in window units; on a high-density screen the picture has more pixels.
    float px = static_cast<float>(x) * static_cast<float>(display.width()) / static_cast<float>(ww);
    float py =
        static_cast<float>(y) * static_cast<float>(display.height()) / static_cast<float>(wh);
    return toVirtual(scene->viewport(), px, py);
}

void WindowApp::Impl::press(int x, int y, core::Engine& engine) {
    pointer = virtualPoint(x, y);
    pressed.reset();
    if (!pointer) return;
    core::Object* hit = engine.pointerAt(*pointer);
    if (hit && hit->button()) pressed.reset(hit);
}

void WindowApp::Impl::track(int x, int y) {
    pointer = virtualPoint(x, y);
}

const core::Object* WindowApp::Impl::heldButton() const {
    const core::Object* o = pressed.get();
    if (!o || !pointer || !o->shown()) return nullptr;
    return o->screenRect().contains(pointer->x, pointer->y) ? o : nullptr;
}

void WindowApp::Impl::handle(const SDL_Event& e, core::Engine& engine) {
    switch (e.type) {
        case SDL_QUIT:
            quit = true;
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    quit = true;
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    minimised = true;
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_EXPOSED:
                    minimised = false;
                    mustShow = kSettleFrames;
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    // The window's surface is made anew: nothing of the picture is on it.
                    if (frame && onSurface) frame->invalidate();
                    mustShow = true;
                    break;
                default:
                    break;
            }
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            if (frame) frame->invalidate();
            mustShow = kSettleFrames;
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button != SDL_BUTTON_LEFT) break;
            if (backNow) {
                // A replay plays its own presses; this one is for the playback's controls.
                if (auto p = virtualPoint(e.button.x, e.button.y); p && playback.press)
                    playback.press(p->x, p->y);
                break;
            }
            press(e.button.x, e.button.y, engine);
            break;
        case SDL_MOUSEMOTION:
            track(e.motion.x, e.motion.y);
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT) pressed.reset();
            break;
        case SDL_TEXTINPUT:
            engine.services().typeText(e.text.text);
            break;
        case SDL_KEYDOWN: {
            // A prompt of the game service takes the keyboard: letters are its text, not shortcuts.
            if (engine.services().wantsText()) {
                if (e.key.keysym.sym == SDLK_BACKSPACE) engine.services().typeText("\b");
                if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER)
                    engine.services().typeText("\n");
                // Escape still means leave: the prompt is cancelled.
                if (e.key.keysym.sym == SDLK_ESCAPE && !e.key.repeat)
                    engine.queueKey(core::Key::Escape);
                break;
            }
            // Held, the right arrow of a replay keeps stepping.
            if (e.key.repeat && !(backNow && e.key.keysym.sym == SDLK_RIGHT)) break;
            core::Key k = keyOf(e.key.keysym.sym);
            if (k == core::Key::F11) {
                fullscreen = !fullscreen;
                SDL_SetWindowFullscreen(window.get(),
                                        fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
            } else if (k == core::Key::M) {
                muted = !muted;
                audio->setMasterVolume(muted || foreign ? 0.0f : 1.0f);
            } else if (backNow) {
                if (playback.key) playback.key(SDL_GetKeyName(e.key.keysym.sym));
            } else if (k != core::Key::None) {
                engine.queueKey(k);
            } else if (otherKey) {
                otherKey(SDL_GetKeyName(e.key.keysym.sym));
            }
            break;
        }
        default:
            break;
    }
}

void WindowApp::Impl::pushSynthetic(const SyntheticStep& s, std::vector<std::string>& shots) {
    SDL_Event e{};
    Uint32 id = SDL_GetWindowID(window.get());
    switch (s.kind) {
        case SyntheticStep::Click:
            for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
                e = SDL_Event{};
                e.type = type;
                e.button.windowID = id;
                e.button.button = SDL_BUTTON_LEFT;
                e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
                e.button.clicks = 1;
                e.button.x = s.a;
                e.button.y = s.b;
                SDL_PushEvent(&e);
            }
            break;
        case SyntheticStep::Key:
            for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
                e = SDL_Event{};
                e.type = type;
                e.key.windowID = id;
                e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
                e.key.keysym.sym = keycodeOf(s.text);
                e.key.keysym.scancode = SDL_GetScancodeFromKey(e.key.keysym.sym);
                SDL_PushEvent(&e);
            }
            break;
        case SyntheticStep::Resize:
            SDL_SetWindowSize(window.get(), s.a, s.b);
            break;
        case SyntheticStep::Shot:
            shots.push_back(s.text);
            break;
        case SyntheticStep::Quit:
            e.type = SDL_QUIT;
            SDL_PushEvent(&e);
            break;
        case SyntheticStep::Wait:
            break;
    }
}

// The engine to step and draw this picture. When it changes, the screen and the sound follow
// it, the whole picture is drawn again, and the game's own sound is silent while another
// engine plays back (its music goes on unheard, and is heard again on the way back).
core::Engine& WindowApp::Impl::follow(core::Engine& own) {
    backNow = playback.engine ? playback.engine() : nullptr;
    core::Engine& shown = backNow ? *backNow : own;
    if (&shown == attached) return shown;
    attached = &shown;
    display.attach(shown);
    if (&shown == &own) audio->attach(own);
    foreign = &shown != &own;
    audio->setMasterVolume(muted || foreign ? 0.0f : 1.0f);
    pressed.reset();
    if (frame) frame->invalidate();
    mustShow = kSettleFrames;
    shown.notifyScreenResized();
    return shown;
}

int WindowApp::Impl::run(core::Engine& engine) {
    if (!renderer || !audio) return 1;
    audio->attach(engine);
    display.attach(engine);
    attached = &engine;
    scene = std::make_unique<SceneRenderer>(renderer.get(), engine.dataDir(), log);
    frame = std::make_unique<FrameCache>(renderer.get(), onSurface);

    using Clock = std::chrono::steady_clock;
    Clock::time_point last = Clock::now();
    Clock::time_point nextFrame = last;
    Clock::time_point lastShown = last;
    SDL_DisplayMode mode{};
    int hz = SDL_GetWindowDisplayMode(window.get(), &mode) == 0 && mode.refresh_rate > 0
                 ? mode.refresh_rate
                 : 60;
    auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / hz));
    long frames = 0;
    // The game moves in 1/60 s steps of its own whatever the display's rate; a stall runs a few
    // steps and forgets the rest (core/fixed_step.h).
    core::FixedStep gameClock;
    std::vector<std::string> shots;
    SDL_Event e;
    while (!quit) {
        if (minimised) {
            // Nothing to draw: sleep in the event queue instead of spinning.
            if (SDL_WaitEvent(&e)) handle(e, engine);
            continue;
        }
        shots.clear();
        for (const SyntheticStep& s : input.due())
            pushSynthetic(s, shots);
        while (SDL_PollEvent(&e))
            handle(e, engine);
        if (quit || minimised) continue;

        core::Engine& shown = follow(engine);
        bool resized = display.refresh();
        if (beforeFrame) beforeFrame();
        if (resized) shown.notifyScreenResized();
        Clock::time_point now = Clock::now();
        double dt = std::chrono::duration<double>(now - last).count();
        last = now;
        if (config.fixedStep > 0) dt = config.fixedStep;
        if (gameWork) gameWork(true);
        try {
            if (backNow) {
                if (playback.advance) playback.advance(dt);
            } else {
                core::stepPresentedFrame(gameClock, engine, dt);
            }
        } catch (const core::SceneError& e) {
            // The broken scene was refused before the current one went: the player stays where
            // they are and the log says what is wrong with the file.
            for (const std::string& fault : e.faults())
                log.line("scene refused: " + fault);
        }
        const DrawList& drawing = scene->build(shown, backNow ? nullptr : heldButton());
        if (gameWork) gameWork(false);
        bool changed = frame->update(drawing);
        // Now and then the picture goes out anyway, in case the window lost it unannounced.
        bool stale = Clock::now() - lastShown > kRefreshEvery;
        if (changed || mustShow > 0 || stale || !shots.empty()) {
            frame->show();
            for (const std::string& path : shots)
                saveTarget(renderer.get(), display.resolve(path), log);
            if (onSurface) {
                present(changed && mustShow == 0 && !stale);
                // No present waits for the display here: keep to its rate as vsync would.
                if (config.vsync) waitForNextFrame(nextFrame, period);
            } else {
                SDL_RenderPresent(renderer.get());
            }
            nextFrame = Clock::now();
            lastShown = Clock::now();
            if (mustShow > 0) --mustShow;
            if (!firstFrame) {
                firstFrame = Clock::now();
                audio->startLoading();
            }
        } else if (config.vsync) {
            // Nothing new to show: the screen keeps the last picture, and the loop sleeps
            // instead of waiting for a present.
            waitForNextFrame(nextFrame, period);
        }
        if (config.frameLimit > 0 && ++frames >= config.frameLimit) break;
    }
    return 0;
}

WindowApp::WindowApp(WindowConfig config, core::Log& log)
    : impl_(std::make_unique<Impl>(std::move(config), log)) {}

WindowApp::~WindowApp() = default;

bool WindowApp::open() {
    return impl_->open();
}

core::AudioBackend& WindowApp::audio() {
    if (impl_->audio) return *impl_->audio;
    return impl_->noAudio;
}

core::Display& WindowApp::display() {
    return impl_->display;
}

int WindowApp::run(core::Engine& engine) {
    return impl_->run(engine);
}

void WindowApp::setBeforeFrame(std::function<void()> hook) {
    impl_->beforeFrame = std::move(hook);
}

void WindowApp::setPlayback(Playback playback) {
    impl_->playback = std::move(playback);
}

void WindowApp::setOtherKeys(std::function<void(const std::string&)> onKey) {
    impl_->otherKey = std::move(onKey);
}

void WindowApp::setGameWorkHook(std::function<void(bool)> hook) {
    impl_->gameWork = std::move(hook);
}

std::optional<std::chrono::steady_clock::time_point> WindowApp::firstFrameShown() const {
    return impl_->firstFrame;
}

}  // namespace platform::sdl
