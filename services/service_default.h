#pragma once

#include <string>

namespace services {

// The key of data/game-services.json that may name the online service the game uses when no
// --service is given.
inline constexpr const char* kServiceKey = "service";
// What --service takes to play on the device's own service even where a default is named.
inline constexpr const char* kNoService = "none";

// The default service address named in the services file, "" when it names none. Throws
// core::ConfigError naming the file when the address is not one (the game must not start on a
// service it can never reach without saying so).
std::string defaultServiceUrl(const std::string& servicesFile);

}  // namespace services
