#include "services/service_default.h"

#include <nlohmann/json.hpp>

#include "core/config_error.h"
#include "core/strict_json.h"
#include "services/service_url.h"

namespace services {

std::string defaultServiceUrl(const std::string& servicesFile) {
    const core::JsonDocument doc = core::readJsonFile(servicesFile);
    if (!doc.root().is_object() || !doc.root().contains(kServiceKey)) return {};
    const core::JsonPlace place = core::JsonPlace(servicesFile) / kServiceKey;
    const std::string& url = core::expectText(doc.root()[kServiceKey], place);
    std::string why;
    if (!parseServiceUrl(url, why))
        throw core::ConfigError(servicesFile + ": line " + std::to_string(doc.lineOf(kServiceKey)) +
                                ": \"" + kServiceKey + "\" is \"" + core::printable(url) +
                                "\": " + why);
    return url;
}

}  // namespace services
