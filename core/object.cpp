#include "core/object.h"

#include <algorithm>

#include "core/engine.h"

namespace core {

Object::Object(Engine& engine, std::string name) : engine_(&engine), name_(std::move(name)) {}

Object::~Object() = default;

std::string Object::path() const {
    if (!parent_) return name_;
    return parent_->path() + "/" + name_;
}

void Object::refreshShown(bool force) {
    bool now = active_ && (!parent_ || parent_->shown_);
    if (now == shown_ && !force) return;
    shown_ = now;
    for (auto& c : children_)
        c->refreshShown(force);
}

void Object::changeActive(bool on) {
    bool wasShown = activeInHierarchy();
    active_ = on;
    refreshShown();
    engine_->objectActivationChanged(*this, wasShown);
}

Object* Object::child(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<std::size_t>(index)].get();
}

Object* Object::child(std::string_view name) const {
    for (auto& c : children_)
        if (c->name_ == name) return c.get();
    return nullptr;
}

int Object::siblingIndex() const {
    if (!parent_) return 0;
    auto& sib = parent_->children_;
    for (std::size_t i = 0; i < sib.size(); ++i)
        if (sib[i].get() == this) return static_cast<int>(i);
    return 0;
}

void Object::setParent(Object* newParent) {
    // Refuse cycles: an object cannot move below itself.
    for (Object* p = newParent; p; p = p->parent_)
        if (p == this) return;
    bool wasShown = activeInHierarchy();
    std::unique_ptr<Object> self;
    auto take = [&](std::vector<std::unique_ptr<Object>>& v) {
        for (auto it = v.begin(); it != v.end(); ++it)
            if (it->get() == this) {
                self = std::move(*it);
                v.erase(it);
                return true;
            }
        return false;
    };
    if (parent_)
        take(parent_->children_);
    else if (!take(engine_->sceneRoots_))
        take(engine_->keptRoots_);
    if (!self) return;
    parent_ = newParent;
    if (newParent)
        newParent->children_.push_back(std::move(self));
    else
        engine_->sceneRoots_.push_back(std::move(self));
    refreshShown();
    engine_->treeChanged();
    if (wasShown != activeInHierarchy()) engine_->objectActivationChanged(*this, wasShown);
}

Vec3 Object::absolutePosition() const {
    Vec3 p = position;
    for (const Object* o = parent_; o && o->space == space; o = o->parent_) {
        p.x += o->position.x;
        p.y += o->position.y;
        p.z += o->position.z;
    }
    return p;
}

void Object::setAbsolutePosition(Vec3 p) {
    Vec3 base{};
    if (parent_ && parent_->space == space) base = parent_->absolutePosition();
    position = {p.x - base.x, p.y - base.y, p.z - base.z};
}

Rect Object::screenRect() const {
    Vec3 a = absolutePosition();
    Vec2 c = space == Space::World ? worldToVirtual(a) : Vec2{a.x, a.y};
    return {c.x - size.x * 0.5f, c.y - size.y * 0.5f, size.x, size.y};
}

TextLabel& Object::addLabel() {
    if (!label_) label_ = std::make_unique<TextLabel>();
    return *label_;
}
Image& Object::addImage() {
    if (!image_) image_ = std::make_unique<Image>();
    return *image_;
}
Button& Object::addButton() {
    if (!button_) button_ = std::make_unique<Button>();
    return *button_;
}
Slider& Object::addSlider() {
    if (!slider_) slider_ = std::make_unique<Slider>();
    return *slider_;
}
Animator& Object::addAnimator() {
    if (!animator_) animator_ = std::make_unique<Animator>();
    return *animator_;
}
AudioSource& Object::addAudio() {
    if (!audio_) {
        audio_ = std::make_unique<AudioSource>();
        audio_->bind(engine_, this, engine_->newAudioSourceId());
    }
    return *audio_;
}
TouchArea& Object::addTouch() {
    if (!touch_) touch_ = std::make_unique<TouchArea>();
    return *touch_;
}
ScrollView& Object::addScroll() {
    if (!scroll_) scroll_ = std::make_unique<ScrollView>();
    return *scroll_;
}
Camera& Object::addCamera() {
    if (!camera_) camera_ = std::make_unique<Camera>();
    return *camera_;
}

Component& Object::add(std::unique_ptr<Component> c, const TypeInfo* type) {
    c->object_ = this;
    c->engine_ = engine_;
    c->type_ = type;
    components_.push_back(std::move(c));
    engine_->treeChanged();
    return *components_.back();
}

}  // namespace core
