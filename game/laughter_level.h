#pragma once

namespace game {

// The laughing gauge as the day's end reads it, without knowing the system that runs it.
class LaughterLevel {
  public:
    virtual ~LaughterLevel() = default;
    virtual float laughterLevel() const = 0;
};

}  // namespace game
