#pragma once

#include "core/component.h"
#include "core/math.h"

namespace core {
class Registry;
struct Camera;
}  // namespace core

namespace frontend {

// The width-to-height ratio the game is laid out for, as the nearest 32-bit real to 16/9.
inline constexpr float kLayoutAspect = 1.7777778f;

// Screen width over height in 32-bit reals, so that 1700 x 1000 reads as slightly more than 1.7.
float screenAspect(int width, int height);

// The centred 16:9 part of a camera's viewport on a screen of the given aspect: a narrower
// screen keeps the full width and loses height, a wider one keeps the height and loses width.
core::Rect fitViewport(float aspect, core::Rect current);

// Keeps a camera at 16:9 with black bars. On its first frame a screen that is far from 16:9
// asks for the layout resolution in full screen instead of fitting.
class ScreenController : public core::Component {
  public:
    void start() override;
    void onScreenResized() override;
    static void describe(core::Registry& registry);

  private:
    void fit();
    core::Rect authored_{};
    bool haveAuthored_ = false;
};

// Fits its camera to 16:9 on every screen, whatever its shape.
class CameraResolution : public core::Component {
  public:
    void awake() override;
    void onScreenResized() override;
    static void describe(core::Registry& registry);

  private:
    void fit();
    core::Rect authored_{};
    bool haveAuthored_ = false;
};

// The developer's screenshot key: S saves "fsd.png", enlarged by SuperSize.
class Screenshot : public core::Component {
  public:
    void update() override;
    bool still() const override { return true; }  // it answers a key alone
    static void describe(core::Registry& registry);

    int SuperSize = 1;
};

}  // namespace frontend
