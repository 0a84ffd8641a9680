#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/audio.h"
#include "core/component.h"
#include "core/display.h"
#include "core/frame_pool.h"
#include "core/input.h"
#include "core/input_event.h"
#include "core/log.h"
#include "core/object.h"
#include "core/random.h"
#include "core/resources.h"
#include "core/routine.h"
#include "core/state_slots.h"

namespace core {

class Prefs;
class GameServicesClient;
class Registry;
class SceneLibrary;

// What the platform hands the engine. Everything is owned by the caller and outlives it.
struct EngineContext {
    Log* log = nullptr;
    Prefs* prefs = nullptr;
    GameServicesClient* services = nullptr;
    AudioBackend* audio = nullptr;
    Display* display = nullptr;
    const Registry* registry = nullptr;
    std::string dataDir;
    std::string systemLanguage = "en";  // "ko", "en", ...
    std::uint64_t seed = 1;
    // dataDir's scenes read once for many sessions; null: each load reads its file.
    std::shared_ptr<const SceneLibrary> scenes;
};

// The scene tree, the frame loop and the services the game's components reach through
// engine(). One frame: clock, input, start, update, routines, deferred work.
class Engine {
  public:
    explicit Engine(EngineContext ctx);
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    ~Engine();

    // --- time
    float time() const { return static_cast<float>(time_); }
    float deltaTime() const { return dt_; }
    double preciseTime() const { return time_; }
    std::int64_t frameCount() const { return frames_; }
    // Runs one frame that advances the clock by dt seconds.
    void step(double dt);
    // How many of the coming steps of dt seconds change nothing seen or heard but the loops of
    // the components (Component::loop), if no input comes; at most `most`. 0 when the next one
    // may change anything: input or a scene waiting, a component to start, one whose update is
    // neither still nor on a loop, a sound to start. A routine ends the count before the step
    // its wait falls due in.
    int stillSteps(double dt, int most);
    // A replayed day starts where its recording did: the clock and the frame count.
    void resumeClock(double time, std::int64_t frames) {
        time_ = time;
        frames_ = frames;
    }

    // --- scenes
    // Replaces the current scene at the end of the current (or next) frame.
    void loadScene(std::string_view name);
    const std::string& sceneName() const { return sceneName_; }
    bool sceneLoadPending() const { return !pendingScene_.empty(); }
    // Builds a scene right away (start-up, tests). Throws SceneError on faults.
    void loadSceneNow(std::string_view name);
    // Makes an object in code (tests, the loader). Calls nothing on it yet.
    Object& createObject(std::string name, Object* parent = nullptr);
    // Gives awake/onEnable to what a loader or test just made (scene order).
    void activateNewObjects();
    void keepAcrossLoads(Object& o);
    void destroy(Object& o);  // at the end of the frame
    const std::vector<std::unique_ptr<Object>>& sceneRoots() const { return sceneRoots_; }
    const std::vector<std::unique_ptr<Object>>& keptRoots() const { return keptRoots_; }

    // --- lookups (the loaded scene first, then the kept objects, in scene order)
    template <class C>
    C* findFirst() const {
        C* found = nullptr;
        visitShown([&](Object& o) {
            for (auto& c : o.components())
                if (auto* p = dynamic_cast<C*>(c.get())) {
                    found = p;
                    return false;
                }
            return true;
        });
        return found;
    }
    Component* findFirstOfType(const TypeInfo* type) const;
    Object* findShown(std::string_view name) const;
    // A path from a root ("Canvas/Buttons/Answer"), shown or not.
    Object* findPath(std::string_view path) const;
    // Depth-first over every object; stop by returning false.
    void visitAll(const std::function<bool(Object&)>& f) const;
    void visitShown(const std::function<bool(Object&)>& f) const;

    // --- input
    void queueClick(Object& button);
    void queueTouch(Object& target);
    void queueKey(Key k);
    bool keyDown(Key k) const;
    // Takes this frame's press of a key away from the components: something drawn over the
    // game answered it itself.
    void takeKey(Key k);
    // A pointer press at a virtual-screen point: the topmost shown button under it gets a
    // click, else the topmost touchable object a touch. Returns what was hit.
    Object* pointerAt(Vec2 virtualPoint);
    // Where the last pointer press landed, for what depends on the spot (a slider's track).
    Vec2 lastPointer() const { return lastPointer_; }
    void setLastPointer(Vec2 p) { lastPointer_ = p; }
    // Tells the observer (or nobody, with nullptr) of outside input and scene changes.
    void setObserver(EngineObserver* o) { observer_ = o; }
    // The object's place in the tree; false when it is in none (destroyed, or deeper than a
    // path holds).
    bool pathOf(const Object& o, ObjectPath& out) const;
    // The object at a place, or nullptr when the tree has none there.
    Object* objectAt(const ObjectPath& path) const;
    // Queues what the event says, as the call it stands for would.
    void queueInput(const InputEvent& e);
    const std::string& systemLanguage() const { return ctx_.systemLanguage; }

    // --- services
    Random& random() { return random_; }
    Log& log() const { return *ctx_.log; }
    Prefs& prefs() const { return *ctx_.prefs; }
    GameServicesClient& services() const { return *ctx_.services; }
    AudioBackend& audio() const { return *ctx_.audio; }
    Display& display() const { return *ctx_.display; }
    Resources& resources() { return resources_; }
    const Registry& registry() const { return *ctx_.registry; }
    const std::string& dataDir() const { return ctx_.dataDir; }
    const SceneLibrary* sceneLibrary() const { return ctx_.scenes.get(); }
    FramePool& framePool() { return framePool_; }
    // The session's own state of type S (see StateSlots): the game's, not the engine's, so a
    // const engine still hands it out.
    template <class S>
    S& state() const {
        return states_.get<S>();
    }
    StateSlots& states() const { return states_; }
    // The window replaces the headless sound and screen before its first scene loads.
    void setAudio(AudioBackend& audio) { ctx_.audio = &audio; }
    void setDisplay(Display& display) { ctx_.display = &display; }

    // Clip names are interned once; a frame only passes numbers around.
    Clip clip(std::string_view name);
    const std::string& clipName(Clip c) const;
    int newAudioSourceId() { return nextAudioSource_++; }
    void trackDelayedAudio(AudioSource& s);

    // The front end's way to keep the last day's replay as a file (the end-of-day panels'
    // button): the file's path, or "" when there is no day or it could not be written.
    void setReplaySaver(std::function<std::string()> save) { replaySaver_ = std::move(save); }
    std::string saveReplay() const { return replaySaver_ ? replaySaver_() : std::string(); }

    // Runs at the end of every frame after the deferred work (prefs flush, service callbacks).
    void addEndOfFrameHook(std::function<void()> hook) { endHooks_.push_back(std::move(hook)); }
    // Runs every frame right after the input is dispatched, before any component starts or
    // updates: what answers a key before the scene does.
    void addInputHook(std::function<void()> hook) { inputHooks_.push_back(std::move(hook)); }
    void notifyScreenResized();
    // Everything kept and loaded is destroyed (exit).
    void shutdown();
    // The program is ending: the destroys under way are not a scene being left.
    bool shuttingDown() const { return shuttingDown_; }

    // --- engine-internal
    void objectActivationChanged(Object& o, bool wasShown);
    // Something that decides who starts or updates changed (a show, hide, move, new component,
    // destroy): the frame's lists are made again before they are next used.
    void treeChanged() { listsStale_ = true; }
    void scheduleWait(Routine::Handle h, float due);
    void cancelWait(Routine::Handle h);
    Routine::Handle runningRoutine() const { return running_; }
    std::size_t waitingRoutines() const { return waits_.size() - endedWaits_; }
    // How many components the next update pass calls (those whose type has an update).
    std::size_t updatingComponents();

  private:
    friend class Object;
    void dispatchInput();
    void runStarts();
    void runUpdates();
    void runRoutines();
    void runDeferred();
    void applySceneLoad();
    void enableTree(Object& o);
    void disableTree(Object& o);
    void destroyTree(Object& o);
    void destroyNow(Object& o);
    bool visitTree(Object& o, const std::function<bool(Object&)>& f, bool shownOnly) const;
    void refreshLists();
    void collect(Object& o);
    std::uint32_t takeWaitSlot(Routine::Handle h);
    void dropEndedWaits();

    EngineContext ctx_;
    mutable StateSlots states_;  // before the scene, whose last calls may still read it
    FramePool framePool_;        // before anything that holds routine frames
    Random random_;
    Resources resources_;
    double time_ = 0;
    float dt_ = 0;
    std::int64_t frames_ = 0;

    std::string sceneName_;
    std::string pendingScene_;
    std::vector<std::unique_ptr<Object>> sceneRoots_;
    std::vector<std::unique_ptr<Object>> keptRoots_;
    std::vector<Ref<Object>> pendingDestroy_;

    struct QueuedInput {
        enum Kind { Click, Touch } kind;
        Ref<Object> target;
    };
    std::vector<QueuedInput> input_;
    std::vector<QueuedInput> inputNow_;
    std::vector<Key> queuedKeys_;
    std::uint32_t keysDown_ = 0;
    Vec2 lastPointer_{};
    EngineObserver* observer_ = nullptr;
    bool inFrame_ = false;  // input queued now comes from the game itself
    bool inPointer_ = false;
    void tell(const InputEvent& e) {
        if (observer_ && !inFrame_ && !inPointer_) observer_->inputQueued(e);
    }

    std::vector<Component*> pass_;  // the components of one touched object
    // Scene order of the shown, enabled components that have not started, and of those that
    // have and whose type updates. Made again only after treeChanged().
    std::vector<Component*> starting_;
    std::vector<Component*> updating_;
    bool listsStale_ = true;

    // A waiting routine sits in a slot that never moves; the heap orders (due, seq, slot), so
    // ending a wait only empties its slot, and the heap drops the empty entry when it comes up
    // (or all of them at once when they outnumber the live ones).
    struct WaitEntry {
        float due;
        std::uint32_t slot;
        std::uint64_t seq;
    };
    std::vector<Routine::Handle> waitSlots_;
    std::vector<std::uint32_t> freeWaitSlots_;
    std::vector<WaitEntry> waits_;  // a heap, the next due on top
    std::size_t endedWaits_ = 0;    // entries of waits_ whose slot was emptied
    std::vector<WaitEntry> dueNow_;
    std::uint64_t waitSeq_ = 0;
    Routine::Handle running_{};

    std::vector<std::string> clipNames_;
    int nextAudioSource_ = 0;
    std::vector<AudioSource*> delayedAudio_;
    std::vector<std::function<void()>> endHooks_;
    std::function<std::string()> replaySaver_;
    std::vector<std::function<void()>> inputHooks_;
    bool shuttingDown_ = false;
};

}  // namespace core
