#pragma once

#include <stdexcept>

namespace app {

// A script line the driver cannot run: an unknown command, a name the game does not define, a
// value of the wrong kind. The message says why, without the line number.
class Malformed : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace app
