#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/hash.h"
#include "core/math.h"
#include "core/ref.h"

namespace core {

class Object;
class Engine;

enum class Align { Left, Center, Right };

struct TextLabel {
    std::string text;
    Color color{1, 1, 1, 1};
    float fontSize = 40;
    Align align = Align::Center;
    bool bold = false;
    // Long text breaks into lines at the label's width instead of shrinking to one line.
    bool wrap = false;
    // Bumped on every change so that the front end re-rasterises only what changed.
    std::uint32_t revision = 0;

    void setText(std::string_view t) {
        if (text == t) return;
        text.assign(t.data(), t.size());
        ++revision;
    }
    void setColor(Color c) {
        if (color == c) return;
        color = c;
        ++revision;
    }
};

struct Image {
    std::string sprite;  // name of data/sprites/NAME.svg; empty draws a plain rectangle
    Color color{1, 1, 1, 1};
    // A gauge fill is drawn cut to the slider's value: its own object's, else its parent's
    // (a gauge whose object is its track, shown and hidden with it).
    bool fillFromSlider = false;
};

struct Slider {
    float min = 0, max = 1;
    void setMax(float m) {
        max = m;
        setValue(raw_);
    }
    void setValue(float v) {
        raw_ = v;
        value_ = v < min ? min : (v > max ? max : v);
    }
    float value() const { return value_; }
    float fraction() const { return max > min ? (value_ - min) / (max - min) : 0.0f; }

  private:
    float raw_ = 0;
    float value_ = 0;
};

// A click binding of a button: a method of a component, found once when the scene loads.
struct ClickHandler {
    std::function<void()> call;
    std::string description;  // "Canvas/Buttons/Answer:PlayingType.OnBtnClick", for messages
};

struct Button {
    std::vector<ClickHandler> onClick;
    std::string pressedSprite;  // look while pressed (front end)
    bool interactable = true;
};

// Named boolean flags; the front end shows the look the flags select.
struct AnimFlag {
    constexpr explicit AnimFlag(std::string_view n) : name(n), hash(hashName(n)) {}
    std::string_view name;
    std::uint64_t hash;
};

struct AnimLook {
    std::string flag;  // shown while this flag is true
    std::uint64_t flagHash = 0;
    std::vector<std::string> frames;
    float fps = 2;
};

class Animator {
  public:
    void setBool(AnimFlag f, bool v) { setBool(f.hash, v); }
    bool getBool(AnimFlag f) const { return getBool(f.hash); }
    void setBool(std::string_view name, bool v) { setBool(hashName(name), v); }
    bool getBool(std::string_view name) const { return getBool(hashName(name)); }

    // Flags must be declared by the scene (or by code before use) so that writes never allocate.
    void declare(std::string_view name);
    bool declared(std::string_view name) const;
    const std::vector<std::string>& flagNames() const { return names_; }

    std::vector<AnimLook> looks;
    std::string idle;  // sprite when no look's flag is set (empty: draw nothing)

    // The look to draw at a given time, or the idle sprite.
    const std::string& currentSprite(double time) const;

  private:
    // The game sets its looks' flags every frame: the search is inline, a first write of an
    // undeclared flag is not.
    void setBool(std::uint64_t h, bool v) {
        for (std::size_t i = 0; i < hashes_.size(); ++i)
            if (hashes_[i] == h) {
                values_[i] = v;
                return;
            }
        addFlag(h, v);
    }
    bool getBool(std::uint64_t h) const {
        for (std::size_t i = 0; i < hashes_.size(); ++i)
            if (hashes_[i] == h) return values_[i];
        return false;
    }
    void addFlag(std::uint64_t h, bool v);
    std::vector<std::uint64_t> hashes_;
    std::vector<bool> values_;
    std::vector<std::string> names_;
};

struct TouchArea {
    // Extra margin around the object's rectangle, so small things stay easy to hit on a phone.
    float margin = 0;
};

struct ScrollView {
    Ref<Object> content;
    float offset = 0;
};

struct Camera {
    Rect viewport{0, 0, 1, 1};  // fractions of the screen, origin bottom left
    Color clearColor{0, 0, 0, 1};
    bool clearEveryFrame = true;
};

}  // namespace core
