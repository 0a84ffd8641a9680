#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace core {
class Engine;
class Object;
}  // namespace core

namespace lab {

// The things a player can press or tap during a game day.
enum class Control {
    Study,
    Computer,
    Phone,
    Draw,
    Sleep,
    Answer,
    MealYes,
    MealNo,
    Snack,
    Mosquito,
    Father,
    Count
};
inline constexpr std::size_t kControls = static_cast<std::size_t>(Control::Count);

// What the screen shows that a player reacts to.
enum class Sign {
    Knock,       // the knock notice: someone waits for an answer
    SuddenOpen,  // the notice of a door about to fly open
    DoorOpen,    // the door drawn open
    MomInRoom,
    SisterInRoom,
    DogInRoom,
    FatherDancing,
    MealPrompt,
    AngerGauge,  // the anger bar is up (computer games)
    LaughGauge,  // the laughing bar is up (phone)
    DayLost,     // the game-over panel
    DayCleared,  // the clear panel
    Count
};
inline constexpr std::size_t kSigns = static_cast<std::size_t>(Sign::Count);

// The boy as he is drawn.
enum class Look { Studying, Computer, AngryComputer, Phone, Sleeping, Drawing, None };

// One frame of what a player sees: which signs and controls are on screen, the gauges as their
// bars are drawn, the boy's look and the clock's face. Nothing here is read from the game's
// hidden state; a policy decides on this alone.
struct Sight {
    double now = 0;  // seconds since the day began, as a player's own sense of time
    std::array<bool, kSigns> signs{};
    std::array<bool, kControls> controls{};
    float stress = 0, hunger = 0, anger = 0, laugh = 0;  // bars, 0..10; anger/laugh while up
    Look look = Look::None;
    std::string clock;  // the clock's text

    bool sees(Sign s) const { return signs[static_cast<std::size_t>(s)]; }
    bool canPress(Control c) const { return controls[static_cast<std::size_t>(c)]; }
    // Someone is at or behind the door, or in the room: a visit is on.
    bool visitOn() const;
};

// The objects of the day's scene that a Sight is read from, found once per day.
class Screen {
  public:
    // Throws std::runtime_error naming a path the scene lacks.
    explicit Screen(core::Engine& engine);

    void look(Sight& out) const;
    core::Object& control(Control c) const { return *controls_[static_cast<std::size_t>(c)]; }
    static const char* path(Control c);

  private:
    core::Engine& engine_;
    std::array<core::Object*, kControls> controls_{};
    std::array<core::Object*, kSigns> signs_{};
    core::Object *door_, *stress_, *hunger_, *anger_, *laugh_, *clock_;
    std::array<core::Object*, 6> boy_{};
};

}  // namespace lab
