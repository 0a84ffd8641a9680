#include "core/engine.h"

#include <algorithm>
#include <cmath>

#include "core/loop_track.h"
#include "core/registry.h"
#include "core/routine_access.h"
#include "core/scene_loader.h"

namespace core {

Engine::Engine(EngineContext ctx)
    : ctx_(std::move(ctx)), random_(ctx_.seed), resources_(ctx_.dataDir) {
    pass_.reserve(1024);
    waits_.reserve(256);
    waitSlots_.reserve(256);
    freeWaitSlots_.reserve(256);
    dueNow_.reserve(256);
    input_.reserve(16);
    inputNow_.reserve(16);
    delayedAudio_.reserve(32);
}

Engine::~Engine() {
    shutdown();
}

void Engine::shutdown() {
    shuttingDown_ = true;
    auto drop = [&](std::vector<std::unique_ptr<Object>>& roots) {
        for (auto& r : roots)
            destroyTree(*r);
        roots.clear();
    };
    drop(sceneRoots_);
    drop(keptRoots_);
    pendingDestroy_.clear();
    waits_.clear();
    waitSlots_.clear();
    freeWaitSlots_.clear();
    endedWaits_ = 0;
    treeChanged();
}

// ---------------------------------------------------------------- frame

void Engine::step(double dt) {
    struct InFrame {
        bool& flag;
        explicit InFrame(bool& f) : flag(f) { flag = true; }
        ~InFrame() { flag = false; }
    } inFrame(inFrame_);
    // (1) clock
    time_ += dt;
    dt_ = static_cast<float>(dt);
    ++frames_;
    audio().update(time_);
    // (2) input
    dispatchInput();
    for (auto& h : inputHooks_)
        h();
    // (3) first frames
    runStarts();
    // (4) updates
    runUpdates();
    // delayed sound starts that fell due this frame
    for (std::size_t i = 0; i < delayedAudio_.size();) {
        AudioSource* s = delayedAudio_[i];
        s->tick(time_);
        if (!s->hasPendingStart()) {
            delayedAudio_[i] = delayedAudio_.back();
            delayedAudio_.pop_back();
        } else {
            ++i;
        }
    }
    // (5) routines
    runRoutines();
    // (6) deferred work
    runDeferred();
}

int Engine::stillSteps(double dt, int most) {
    if (most <= 0 || dt <= 0) return 0;
    if (!input_.empty() || !queuedKeys_.empty() || !pendingScene_.empty() ||
        !pendingDestroy_.empty() || !delayedAudio_.empty())
        return 0;
    refreshLists();
    if (!starting_.empty()) return 0;
    LoopTrack track;
    for (Component* c : updating_) {
        if (!c->enabled_ || c->destroyed_) continue;
        if (!c->still() && !c->loop(track)) return 0;
    }
    int steps = most;
    // The soonest wait on the heap (an ended one only makes the count shorter).
    if (!waits_.empty()) {
        double ahead = (static_cast<double>(waits_.front().due) - time_) / dt;
        int before = ahead < 1 ? 0 : static_cast<int>(std::floor(ahead)) - 1;
        if (before < steps) steps = before;
    }
    return steps;
}

void Engine::dispatchInput() {
    keysDown_ = 0;
    for (Key k : queuedKeys_)
        keysDown_ |= 1u << static_cast<unsigned>(k);
    queuedKeys_.clear();
    inputNow_.swap(input_);
    for (auto& in : inputNow_) {
        Object* o = in.target.get();
        if (!o || !o->activeInHierarchy()) continue;
        if (in.kind == QueuedInput::Click) {
            Button* b = o->button();
            if (!b || !b->interactable) continue;
            for (auto& h : b->onClick)
                if (h.call) h.call();
        } else {
            // Collect first: a handler may add or hide components.
            pass_.clear();
            for (auto& c : o->components())
                pass_.push_back(c.get());
            for (Component* c : pass_)
                if (c->enabled_ && !c->destroyed_ && o->activeInHierarchy()) c->onTouch();
        }
    }
    inputNow_.clear();
}

void Engine::collect(Object& o) {
    if (!o.active_ || o.destroyed_) return;
    for (auto& c : o.components_) {
        if (!c->enabled_) continue;
        if (!c->started_)
            starting_.push_back(c.get());
        else if (c->updates_)
            updating_.push_back(c.get());
    }
    for (auto& ch : o.children_)
        collect(*ch);
}

void Engine::refreshLists() {
    if (!listsStale_) return;
    listsStale_ = false;
    starting_.clear();
    updating_.clear();
    for (auto& r : sceneRoots_)
        collect(*r);
    for (auto& r : keptRoots_)
        collect(*r);
}

std::size_t Engine::updatingComponents() {
    refreshLists();
    return updating_.size();
}

void Engine::runStarts() {
    refreshLists();
    if (starting_.empty()) return;
    // Whatever starts joins the updates, so the lists are made again after this pass. A start
    // that shows or hides only marks them stale: this pass keeps to the list it began with.
    listsStale_ = true;
    for (std::size_t i = 0; i < starting_.size(); ++i) {
        Component* c = starting_[i];
        if (c->started_ || !c->enabled_ || c->destroyed_ || !c->object_->activeInHierarchy())
            continue;
        c->started_ = true;
        c->start();
    }
}

void Engine::runUpdates() {
    refreshLists();
    // The list is the one made before the pass, so one shown during it is not in it (it starts
    // next frame); nothing is freed before the deferred work, so every entry stays valid.
    for (std::size_t i = 0; i < updating_.size(); ++i) {
        Component* c = updating_[i];
        // Hidden earlier in this pass: no update. Hiding disables every component below, so
        // the component's own flags tell, without a look at its object.
        if (!c->enabled_ || c->destroyed_) continue;
        c->update();
    }
}

// ---------------------------------------------------------------- waits

namespace {
// std::push_heap keeps the greatest on top; this puts the soonest (then the oldest) there.
bool dueLater(const auto& a, const auto& b) {
    return a.due > b.due || (a.due == b.due && a.seq > b.seq);
}
}  // namespace

std::uint32_t Engine::takeWaitSlot(Routine::Handle h) {
    std::uint32_t slot;
    if (!freeWaitSlots_.empty()) {
        slot = freeWaitSlots_.back();
        freeWaitSlots_.pop_back();
        waitSlots_[slot] = h;
    } else {
        slot = static_cast<std::uint32_t>(waitSlots_.size());
        waitSlots_.push_back(h);
    }
    return slot;
}

void Engine::scheduleWait(Routine::Handle h, float due) {
    std::uint32_t slot = takeWaitSlot(h);
    auto& p = h.promise();
    p.waitList = Routine::promise_type::WaitList::Waiting;
    p.waitSlot = slot;
    waits_.push_back({due, slot, waitSeq_++});
    std::push_heap(waits_.begin(), waits_.end(), dueLater<WaitEntry, WaitEntry>);
}

void Engine::cancelWait(Routine::Handle h) {
    using WaitList = Routine::promise_type::WaitList;
    auto& p = h.promise();
    if (p.waitList == WaitList::None) return;
    waitSlots_[p.waitSlot] = {};
    if (p.waitList == WaitList::Waiting) {
        ++endedWaits_;
        // Many ended at once (a hidden subtree): sweep them out rather than carry them.
        if (endedWaits_ > 64 && endedWaits_ * 2 > waits_.size()) dropEndedWaits();
    }
    p.waitList = WaitList::None;
}

void Engine::dropEndedWaits() {
    std::size_t keep = 0;
    for (const WaitEntry& w : waits_) {
        if (waitSlots_[w.slot])
            waits_[keep++] = w;
        else
            freeWaitSlots_.push_back(w.slot);
    }
    waits_.resize(keep);
    std::make_heap(waits_.begin(), waits_.end(), dueLater<WaitEntry, WaitEntry>);
    endedWaits_ = 0;
}

void Engine::runRoutines() {
    using WaitList = Routine::promise_type::WaitList;
    float now = time();
    dueNow_.clear();
    while (!waits_.empty() && now >= waits_.front().due) {
        std::pop_heap(waits_.begin(), waits_.end(), dueLater<WaitEntry, WaitEntry>);
        WaitEntry w = waits_.back();
        waits_.pop_back();
        if (Routine::Handle h = waitSlots_[w.slot]) {
            h.promise().waitList = WaitList::DueNow;
            dueNow_.push_back(w);
        } else {
            --endedWaits_;
            freeWaitSlots_.push_back(w.slot);
        }
    }
    // Oldest first: in the order their waits began, whatever their due times.
    if (dueNow_.size() > 1)
        std::sort(dueNow_.begin(), dueNow_.end(),
                  [](const WaitEntry& a, const WaitEntry& b) { return a.seq < b.seq; });
    for (std::size_t i = 0; i < dueNow_.size(); ++i) {
        std::uint32_t slot = dueNow_[i].slot;
        Routine::Handle h = waitSlots_[slot];
        waitSlots_[slot] = {};
        freeWaitSlots_.push_back(slot);
        if (!h) continue;  // ended by an earlier routine of this step
        auto& p = h.promise();
        p.waitList = WaitList::None;
        p.running = true;
        running_ = h;
        h.resume();
        running_ = {};
        if (p.cancelled) {
            h.destroy();
        } else if (h.done()) {
            RoutineAccess::remove(*p.owner, h);
            h.destroy();
        }
    }
    dueNow_.clear();
}

void Engine::runDeferred() {
    if (!pendingDestroy_.empty()) {
        auto list = std::move(pendingDestroy_);
        pendingDestroy_.clear();
        for (auto& r : list)
            if (Object* o = r.get()) destroyNow(*o);
    }
    if (!pendingScene_.empty()) applySceneLoad();
    for (auto& h : endHooks_)
        h();
}

// ---------------------------------------------------------------- activation

void Engine::enableTree(Object& o) {
    if (!o.active_ || o.destroyed_) return;
    o.activated_ = true;
    if (o.audio_) o.audio_->onShown();
    for (std::size_t i = 0; i < o.components_.size(); ++i) {
        Component* c = o.components_[i].get();
        if (!o.activeInHierarchy()) return;  // hidden again by an earlier call
        if (c->destroyed_) continue;
        if (!c->awoken_) {
            c->awoken_ = true;
            c->awake();
        }
        if (!c->enabled_ && o.activeInHierarchy()) {
            c->enabled_ = true;
            c->onEnable();
        }
    }
    for (std::size_t i = 0; i < o.children_.size(); ++i)
        enableTree(*o.children_[i]);
}

void Engine::disableTree(Object& o) {
    for (std::size_t i = 0; i < o.components_.size(); ++i) {
        Component* c = o.components_[i].get();
        c->stopAllRoutines();
        if (c->enabled_) {
            c->enabled_ = false;
            c->onDisable();
        }
    }
    if (o.audio_) o.audio_->onHidden();
    for (std::size_t i = 0; i < o.children_.size(); ++i)
        if (o.children_[i]->active_) disableTree(*o.children_[i]);
}

void Engine::objectActivationChanged(Object& o, bool wasShown) {
    bool nowShown = o.activeInHierarchy();
    if (wasShown == nowShown) return;
    treeChanged();
    if (nowShown)
        enableTree(o);
    else
        disableTree(o);
}

// ---------------------------------------------------------------- scenes

void Engine::loadScene(std::string_view name) {
    pendingScene_.assign(name.data(), name.size());
}

Object& Engine::createObject(std::string name, Object* parent) {
    auto obj = std::make_unique<Object>(*this, std::move(name));
    Object& ref = *obj;
    obj->parent_ = parent;
    if (parent)
        parent->children_.push_back(std::move(obj));
    else
        sceneRoots_.push_back(std::move(obj));
    ref.refreshShown(true);
    treeChanged();
    return ref;
}

void Engine::activateNewObjects() {
    // Everything made since the last call: shown objects whose components never woke.
    treeChanged();
    std::vector<Object*> order;
    visitShown([&](Object& o) {
        order.push_back(&o);
        return true;
    });
    for (Object* o : order) {
        if (!o->activeInHierarchy()) continue;
        if (!o->activated_) {
            o->activated_ = true;
            // A sound object plays when it is first shown, with or without components.
            if (o->audio_) o->audio_->onShown();
        }
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            if (!o->activeInHierarchy()) break;
            if (!c->awoken_) {
                c->awoken_ = true;
                c->awake();
                if (!c->enabled_ && o->activeInHierarchy()) {
                    c->enabled_ = true;
                    c->onEnable();
                }
            }
        }
    }
}

void Engine::keepAcrossLoads(Object& o) {
    if (o.kept_) return;
    // Only whole trees survive a load: a kept child leaves its parent for the kept roots.
    if (o.parent_) {
        bool wasShown = o.activeInHierarchy();
        auto& sib = o.parent_->children_;
        for (auto it = sib.begin(); it != sib.end(); ++it)
            if (it->get() == &o) {
                auto self = std::move(*it);
                sib.erase(it);
                o.parent_ = nullptr;
                keptRoots_.push_back(std::move(self));
                break;
            }
        o.refreshShown();
        if (wasShown != o.activeInHierarchy()) objectActivationChanged(o, wasShown);
    } else {
        for (auto it = sceneRoots_.begin(); it != sceneRoots_.end(); ++it)
            if (it->get() == &o) {
                auto self = std::move(*it);
                sceneRoots_.erase(it);
                keptRoots_.push_back(std::move(self));
                break;
            }
    }
    o.kept_ = true;
    treeChanged();
}

void Engine::destroy(Object& o) {
    pendingDestroy_.emplace_back(&o);
}

void Engine::destroyTree(Object& o) {
    if (o.destroyed_) return;
    treeChanged();
    // onDisable for what was shown, then onDestroy for everything that woke.
    if (o.activeInHierarchy()) disableTree(o);
    std::function<void(Object&)> finish = [&](Object& n) {
        n.destroyed_ = true;
        for (auto& c : n.components_) {
            c->stopAllRoutines();
            if (c->awoken_ && !c->destroyed_) {
                c->destroyed_ = true;
                c->onDestroy();
            }
            c->destroyed_ = true;
            if (c->type_) c->type_->dropReferences(*c);
        }
        if (n.audio_) {
            n.audio_->stop();
            delayedAudio_.erase(
                std::remove(delayedAudio_.begin(), delayedAudio_.end(), n.audio_.get()),
                delayedAudio_.end());
        }
        for (auto& ch : n.children_)
            finish(*ch);
    };
    finish(o);
}

void Engine::destroyNow(Object& o) {
    destroyTree(o);
    treeChanged();
    auto eraseFrom = [&](std::vector<std::unique_ptr<Object>>& v) {
        for (auto it = v.begin(); it != v.end(); ++it)
            if (it->get() == &o) {
                v.erase(it);
                return true;
            }
        return false;
    };
    if (o.parent_)
        eraseFrom(o.parent_->children_);
    else if (!eraseFrom(sceneRoots_))
        eraseFrom(keptRoots_);
}

void Engine::applySceneLoad() {
    std::string name = std::move(pendingScene_);
    pendingScene_.clear();
    loadSceneNow(name);
}

void Engine::loadSceneNow(std::string_view name) {
    // Parse and check the new scene before the old one goes, so a broken file never leaves
    // the player on an empty screen.
    auto fresh = SceneLoader(*this).load(name);
    if (observer_ && !sceneRoots_.empty()) observer_->sceneLeaving();
    auto old = std::move(sceneRoots_);
    sceneRoots_.clear();
    for (auto& r : old)
        destroyTree(*r);
    old.clear();
    if (observer_) observer_->sceneArriving(name);
    sceneName_.assign(name.data(), name.size());
    treeChanged();
    for (auto& r : fresh) {
        r->refreshShown(true);
        if (r->kept_)
            keptRoots_.push_back(std::move(r));
        else
            sceneRoots_.push_back(std::move(r));
    }
    activateNewObjects();
    resources_.releaseUnused();
}

// ---------------------------------------------------------------- lookups

bool Engine::visitTree(Object& o, const std::function<bool(Object&)>& f, bool shownOnly) const {
    if (o.destroyed_) return true;
    if (shownOnly && !o.active_) return true;
    if (!f(o)) return false;
    for (std::size_t i = 0; i < o.children_.size(); ++i)
        if (!visitTree(*o.children_[i], f, shownOnly)) return false;
    return true;
}

void Engine::visitAll(const std::function<bool(Object&)>& f) const {
    for (auto& r : sceneRoots_)
        if (!visitTree(*r, f, false)) return;
    for (auto& r : keptRoots_)
        if (!visitTree(*r, f, false)) return;
}

void Engine::visitShown(const std::function<bool(Object&)>& f) const {
    for (auto& r : sceneRoots_)
        if (!visitTree(*r, f, true)) return;
    for (auto& r : keptRoots_)
        if (!visitTree(*r, f, true)) return;
}

Component* Engine::findFirstOfType(const TypeInfo* type) const {
    Component* found = nullptr;
    visitShown([&](Object& o) {
        for (auto& c : o.components())
            if (c->type() == type) {
                found = c.get();
                return false;
            }
        return true;
    });
    return found;
}

Object* Engine::findShown(std::string_view name) const {
    Object* found = nullptr;
    visitShown([&](Object& o) {
        if (o.name() == name) {
            found = &o;
            return false;
        }
        return true;
    });
    return found;
}

Object* Engine::findPath(std::string_view path) const {
    auto slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    Object* cur = nullptr;
    for (auto* roots : {&sceneRoots_, &keptRoots_}) {
        for (auto& r : *roots)
            if (r->name() == head && !r->destroyed_) {
                cur = r.get();
                break;
            }
        if (cur) break;
    }
    while (cur && slash != std::string_view::npos) {
        path = path.substr(slash + 1);
        slash = path.find('/');
        cur = cur->child(path.substr(0, slash));
    }
    return cur;
}

// ---------------------------------------------------------------- input

void Engine::queueClick(Object& button) {
    if (observer_) {
        InputEvent e;
        e.kind = InputEvent::Kind::Click;
        if (pathOf(button, e.target)) tell(e);
    }
    input_.push_back({QueuedInput::Click, Ref<Object>(&button)});
}

void Engine::queueTouch(Object& target) {
    if (observer_) {
        InputEvent e;
        e.kind = InputEvent::Kind::Touch;
        if (pathOf(target, e.target)) tell(e);
    }
    input_.push_back({QueuedInput::Touch, Ref<Object>(&target)});
}

void Engine::queueKey(Key k) {
    InputEvent e;
    e.kind = InputEvent::Kind::Key;
    e.key = k;
    tell(e);
    queuedKeys_.push_back(k);
}

void Engine::queueInput(const InputEvent& e) {
    switch (e.kind) {
        case InputEvent::Kind::Pointer:
            pointerAt(e.point);
            break;
        case InputEvent::Kind::Click:
            if (Object* o = objectAt(e.target)) queueClick(*o);
            break;
        case InputEvent::Kind::Touch:
            if (Object* o = objectAt(e.target)) queueTouch(*o);
            break;
        case InputEvent::Kind::Key:
            queueKey(e.key);
            break;
    }
}

bool Engine::pathOf(const Object& o, ObjectPath& out) const {
    // Walk up once to find the depth, then fill the indices from the leaf.
    std::size_t depth = 0;
    const Object* root = &o;
    for (; root->parent(); root = root->parent())
        ++depth;
    if (depth + 1 > ObjectPath::kMaxDepth || o.destroyed_) return false;
    auto rootIndex = [root](const std::vector<std::unique_ptr<Object>>& roots) -> long {
        for (std::size_t i = 0; i < roots.size(); ++i)
            if (roots[i].get() == root) return static_cast<long>(i);
        return -1;
    };
    long r = rootIndex(sceneRoots_);
    out.kept = r < 0;
    if (r < 0) r = rootIndex(keptRoots_);
    if (r < 0) return false;
    out.depth = static_cast<std::uint8_t>(depth + 1);
    out.index[0] = static_cast<std::uint16_t>(r);
    std::size_t at = depth;
    for (const Object* c = &o; c->parent(); c = c->parent(), --at) {
        const auto& siblings = c->parent()->children();
        std::size_t i = 0;
        while (i < siblings.size() && siblings[i].get() != c)
            ++i;
        if (i == siblings.size() || i > 0xffff) return false;
        out.index[at] = static_cast<std::uint16_t>(i);
    }
    return true;
}

Object* Engine::objectAt(const ObjectPath& path) const {
    if (path.depth == 0 || path.depth > ObjectPath::kMaxDepth) return nullptr;
    const auto& roots = path.kept ? keptRoots_ : sceneRoots_;
    if (path.index[0] >= roots.size()) return nullptr;
    Object* o = roots[path.index[0]].get();
    for (std::size_t i = 1; i < path.depth; ++i) {
        if (path.index[i] >= o->children().size()) return nullptr;
        o = o->children()[path.index[i]].get();
    }
    return o->destroyed_ ? nullptr : o;
}

void Engine::takeKey(Key k) {
    keysDown_ &= ~(1u << static_cast<unsigned>(k));
}

bool Engine::keyDown(Key k) const {
    return (keysDown_ >> static_cast<unsigned>(k)) & 1u;
}

Object* Engine::pointerAt(Vec2 p) {
    // The topmost thing under the pointer takes it, as on a phone: pictures on top (a panel, the
    // dim behind a prompt) shield what lies below them. A hit on a button's icon or caption
    // counts for the button that holds it.
    InputEvent e;
    e.kind = InputEvent::Kind::Pointer;
    e.point = p;
    tell(e);
    // The click or touch the press becomes is part of the press, not an input of its own.
    struct Nested {
        bool& flag;
        bool was;
        explicit Nested(bool& f) : flag(f), was(f) { flag = true; }
        ~Nested() { flag = was; }
    } nested(inPointer_);
    lastPointer_ = p;
    Object* top = nullptr;
    visitShown([&](Object& o) {
        Rect r = o.screenRect();
        bool hit = false;
        if (o.touch()) {
            float m = o.touch()->margin;
            hit = Rect{r.x - m, r.y - m, r.w + 2 * m, r.h + 2 * m}.contains(p.x, p.y);
        } else if (o.button() || o.image()) {
            hit = r.w > 0 && r.h > 0 && r.contains(p.x, p.y);
        }
        if (hit) top = &o;
        return true;
    });
    for (Object* o = top; o; o = o->parent())
        if (o->button() && o->button()->interactable) {
            queueClick(*o);
            return o;
        }
    if (top && top->touch()) {
        queueTouch(*top);
        return top;
    }
    return nullptr;
}

// ---------------------------------------------------------------- audio and misc

Clip Engine::clip(std::string_view name) {
    for (std::size_t i = 0; i < clipNames_.size(); ++i)
        if (clipNames_[i] == name) return Clip{static_cast<int>(i)};
    clipNames_.emplace_back(name);
    return Clip{static_cast<int>(clipNames_.size() - 1)};
}

const std::string& Engine::clipName(Clip c) const {
    static const std::string none;
    if (c.id < 0 || c.id >= static_cast<int>(clipNames_.size())) return none;
    return clipNames_[static_cast<std::size_t>(c.id)];
}

void Engine::trackDelayedAudio(AudioSource& s) {
    if (std::find(delayedAudio_.begin(), delayedAudio_.end(), &s) == delayedAudio_.end())
        delayedAudio_.push_back(&s);
}

void Engine::notifyScreenResized() {
    visitShown([&](Object& o) {
        for (auto& c : o.components())
            if (c->enabled_) c->onScreenResized();
        return true;
    });
}

}  // namespace core
