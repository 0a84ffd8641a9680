#pragma once

#include <stdexcept>

namespace core {

// A configuration or data file the game cannot use. The message names the file and the place.
class ConfigError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace core
