#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/audio.h"
#include "core/component.h"
#include "core/math.h"
#include "core/parts.h"
#include "core/ref.h"

namespace core {

class Engine;

// UI objects are placed in virtual-screen pixels (origin top left, y down); world objects in
// world units (origin at the screen centre, y up).
enum class Space { UI, World };

// A node of the scene tree with optional parts and an ordered list of components.
class Object {
  public:
    Object(Engine& engine, std::string name);
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    ~Object();

    const std::string& name() const { return name_; }
    std::string path() const;  // "Canvas/Buttons/Answer"
    Engine& engine() const { return *engine_; }
    Lifetime& lifetime() { return lifetime_; }

    bool activeSelf() const { return active_; }
    // Kept up to date by every show, hide, re-parent and destroy, so asking costs nothing.
    bool activeInHierarchy() const { return shown_ && !destroyed_; }
    bool shown() const { return activeInHierarchy(); }
    // Showing calls onEnable (and a first awake) below; hiding calls onDisable and ends every
    // timed routine of every component on or below this object.
    void setActive(bool on) {
        if (active_ != on) changeActive(on);
    }

    Object* parent() const { return parent_; }
    const std::vector<std::unique_ptr<Object>>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    Object* child(int index) const;
    Object* child(std::string_view name) const;
    // Moves this object to the end of another's children (nullptr: a root of the scene).
    void setParent(Object* newParent);
    int siblingIndex() const;

    // Local position; absolute positions add up the ancestors that share the same space.
    Vec3 position;
    Vec2 size;  // on screen, in virtual pixels (also for world objects)
    Space space = Space::UI;
    Vec3 absolutePosition() const;
    void setAbsolutePosition(Vec3 p);
    Rect screenRect() const;  // virtual pixels, origin top left

    // Parts. The scene gives each object the ones it needs.
    TextLabel* label() const { return label_.get(); }
    Image* image() const { return image_.get(); }
    Button* button() const { return button_.get(); }
    Slider* slider() const { return slider_.get(); }
    Animator* animator() const { return animator_.get(); }
    AudioSource* audio() const { return audio_.get(); }
    TouchArea* touch() const { return touch_.get(); }
    ScrollView* scroll() const { return scroll_.get(); }
    Camera* camera() const { return camera_.get(); }
    TextLabel& addLabel();
    Image& addImage();
    Button& addButton();
    Slider& addSlider();
    Animator& addAnimator();
    AudioSource& addAudio();
    TouchArea& addTouch();
    ScrollView& addScroll();
    Camera& addCamera();

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    template <class C>
    C* get() const {
        for (auto& c : components_)
            if (auto* p = dynamic_cast<C*>(c.get())) return p;
        return nullptr;
    }
    // Adds a component (the loader, and tests that build objects in code).
    Component& add(std::unique_ptr<Component> c, const TypeInfo* type = nullptr);
    template <class C, class... A>
    C& add(A&&... args) {
        return static_cast<C&>(add(makeComponent<C>(std::forward<A>(args)...)));
    }

    bool keptAcrossLoads() const { return kept_; }
    bool destroyed() const { return destroyed_; }

  private:
    void changeActive(bool on);
    friend class Engine;
    friend class SceneLoader;
    // Recomputes the shown state of this object from its parent, and below it wherever it
    // changed (everywhere below when forced: a tree the loader built field by field).
    void refreshShown(bool force = false);
    Engine* engine_;
    std::string name_;
    Lifetime lifetime_;
    bool active_ = true;
    bool kept_ = false;
    bool destroyed_ = false;
    bool activated_ = false;  // has been shown once (sound objects started, components woken)
    bool shown_ = true;       // active self and every ancestor active
    Object* parent_ = nullptr;
    std::vector<std::unique_ptr<Object>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    std::unique_ptr<TextLabel> label_;
    std::unique_ptr<Image> image_;
    std::unique_ptr<Button> button_;
    std::unique_ptr<Slider> slider_;
    std::unique_ptr<Animator> animator_;
    std::unique_ptr<AudioSource> audio_;
    std::unique_ptr<TouchArea> touch_;
    std::unique_ptr<ScrollView> scroll_;
    std::unique_ptr<Camera> camera_;
};

// A scene-supplied reference to a part of an object (an animator, a text label, ...).
template <class P>
class PartRef {
  public:
    PartRef() = default;
    explicit PartRef(Object* o) : obj_(o) {}
    P* get() const;
    P* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    Object* object() const { return obj_.get(); }
    void reset(Object* o = nullptr) { obj_.reset(o); }

  private:
    Ref<Object> obj_;
};

template <>
inline TextLabel* PartRef<TextLabel>::get() const {
    auto* o = obj_.get();
    return o ? o->label() : nullptr;
}
template <>
inline Image* PartRef<Image>::get() const {
    auto* o = obj_.get();
    return o ? o->image() : nullptr;
}
template <>
inline Button* PartRef<Button>::get() const {
    auto* o = obj_.get();
    return o ? o->button() : nullptr;
}
template <>
inline Slider* PartRef<Slider>::get() const {
    auto* o = obj_.get();
    return o ? o->slider() : nullptr;
}
template <>
inline Animator* PartRef<Animator>::get() const {
    auto* o = obj_.get();
    return o ? o->animator() : nullptr;
}
template <>
inline AudioSource* PartRef<AudioSource>::get() const {
    auto* o = obj_.get();
    return o ? o->audio() : nullptr;
}
template <>
inline Camera* PartRef<Camera>::get() const {
    auto* o = obj_.get();
    return o ? o->camera() : nullptr;
}
template <>
inline ScrollView* PartRef<ScrollView>::get() const {
    auto* o = obj_.get();
    return o ? o->scroll() : nullptr;
}

using ObjectRef = Ref<Object>;

// Shows or hides through a reference that may be empty (a destroyed target is skipped).
inline void setActive(const ObjectRef& r, bool on) {
    if (auto* o = r.get()) o->setActive(on);
}

}  // namespace core
