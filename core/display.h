#pragma once

#include <functional>
#include <string>

namespace core {

// The screen as the game sees it: size in real pixels, resolution requests and screenshots.
class Display {
  public:
    virtual ~Display() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual void requestResolution(int width, int height, bool fullScreen) = 0;
    // Saves what the screen shows, enlarged by scale; false if it could not be written.
    virtual bool screenshot(const std::string& path, int scale) = 0;
};

// Headless: a fixed screen that remembers requests; screenshots go through a renderer the
// platform may plug in.
class FixedDisplay : public Display {
  public:
    FixedDisplay(int w = 1920, int h = 1080) : w_(w), h_(h) {}
    int width() const override { return w_; }
    int height() const override { return h_; }
    void setSize(int w, int h) {
        w_ = w;
        h_ = h;
    }
    void requestResolution(int w, int h, bool full) override {
        requestedW = w;
        requestedH = h;
        requestedFull = full;
        ++requests;
    }
    // A name without a folder lands in `folder` (the player's data folder), as the window's do.
    bool screenshot(const std::string& path, int scale) override {
        if (!shooter) return false;
        const bool bare = !folder.empty() && !path.empty() && path.front() != '/';
        return shooter(bare ? folder + "/" + path : path, scale);
    }

    int requestedW = 0, requestedH = 0, requests = 0;
    bool requestedFull = false;
    std::function<bool(const std::string&, int)> shooter;
    std::string folder;

  private:
    int w_, h_;
};

}  // namespace core
