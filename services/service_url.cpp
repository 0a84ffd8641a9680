#include "services/service_url.h"

#include <cctype>

namespace services {

namespace {

bool hostChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_';
}

bool pathChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_' ||
           c == '~' || c == '/';
}

}  // namespace

std::string ServiceUrl::origin() const {
    return scheme + "://" + host + ":" + std::to_string(port);
}

std::optional<ServiceUrl> parseServiceUrl(const std::string& text, std::string& why) {
    ServiceUrl url;
    std::string rest;
    for (const char* scheme : {"http", "https"}) {
        const std::string head = std::string(scheme) + "://";
        if (text.rfind(head, 0) == 0) {
            url.scheme = scheme;
            rest = text.substr(head.size());
        }
    }
    if (url.scheme.empty()) {
        why = "a service address starts with http:// or https://";
        return std::nullopt;
    }
    url.port = url.scheme == "https" ? 443 : 80;
    const auto slash = rest.find('/');
    std::string hostPort = rest.substr(0, slash);
    std::string path = slash == std::string::npos ? "" : rest.substr(slash);
    const auto colon = hostPort.rfind(':');
    std::string host = hostPort.substr(0, colon);
    if (host.empty()) {
        why = "the service address names no host";
        return std::nullopt;
    }
    for (char c : host)
        if (!hostChar(c)) {
            why = "the service address's host may hold letters, digits, '-', '.' and '_' only";
            return std::nullopt;
        }
    if (colon != std::string::npos) {
        const std::string port = hostPort.substr(colon + 1);
        if (port.empty() || port.size() > 5 ||
            port.find_first_not_of("0123456789") != std::string::npos || std::stoi(port) < 1 ||
            std::stoi(port) > 65535) {
            why = "the service address's port is a number from 1 to 65535, not '" + port + "'";
            return std::nullopt;
        }
        url.port = std::stoi(port);
    }
    for (char c : path)
        if (!pathChar(c)) {
            why = "the service address's path may hold letters, digits and - . _ ~ / only";
            return std::nullopt;
        }
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    url.host = host;
    url.prefix = path;
    return url;
}

}  // namespace services
