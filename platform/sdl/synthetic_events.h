#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform::sdl {

// Scripted input for testing the window without a person at it. Steps are separated by ";":
//   wait N        let N frames pass
//   click X Y     press and release the left mouse button at window point (X, Y)
//   key NAME      press and release a key: S, M, F11, Escape, Space or Enter (the game's), or
//                 Right, 1, 2, 4, 8 (a replay's controls)
//   resize W H    make the window W x H, as a player dragging its border would
//   shot FILE     save the coming frame exactly as the window draws it, as a PNG; the steps
//                 after it start with the frame after
//   quit          close the window
// for example STUDYROOM_WINDOW_EVENTS="wait 30; click 1100 600; wait 5; shot b.png; quit".
struct SyntheticStep {
    enum Kind { Wait, Click, Key, Resize, Shot, Quit } kind = Wait;
    int a = 0, b = 0;  // frames, the click's point or the new size
    std::string text;  // key name or file
};

struct ParsedSteps {
    std::vector<SyntheticStep> steps;
    std::string error;  // "" when every step was understood
};

ParsedSteps parseSyntheticSteps(const std::string& text);

// Plays the steps against the frames of the window.
class SyntheticInput {
  public:
    explicit SyntheticInput(std::vector<SyntheticStep> steps) : steps_(std::move(steps)) {}
    bool empty() const { return steps_.empty(); }

    // The steps due before this frame, up to the next wait.
    std::vector<SyntheticStep> due();

  private:
    std::vector<SyntheticStep> steps_;
    std::size_t next_ = 0;
    int waiting_ = 0;
};

}  // namespace platform::sdl
