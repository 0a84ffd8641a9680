#pragma once

#include <string>

#include "core/display.h"

namespace platform::web {

// Canvas pixels per CSS pixel: the device's pixel ratio as the page caps it.
double canvasPixelRatio();

// The canvas as the game's screen: its size in real pixels (the page keeps it at the browser
// window's size times canvasPixelRatio()), full-screen requests, which the browser only
// grants inside a touch, and screenshots, which the page offers as a download.
class PageDisplay : public core::Display {
  public:
    // Reads the canvas size again; true when it changed.
    bool refresh();

    int width() const override { return w_; }
    int height() const override { return h_; }
    void requestResolution(int width, int height, bool fullScreen) override;
    bool screenshot(const std::string& path, int scale) override;

  private:
    int w_ = 0, h_ = 0;
};

}  // namespace platform::web
