#pragma once

#include <optional>
#include <string>

namespace services {

// A service address as the player or the page gives it: http://host[:port][/prefix].
struct ServiceUrl {
    std::string scheme;  // "http" or "https"
    std::string host;
    int port = 80;
    std::string prefix;  // "" or "/something", no trailing slash
    // scheme://host:port, what a connection is opened to.
    std::string origin() const;
};

// Nothing but the address's own characters is accepted: no user info, query, fragment, space
// or control character. why says what is wrong.
std::optional<ServiceUrl> parseServiceUrl(const std::string& text, std::string& why);

}  // namespace services
