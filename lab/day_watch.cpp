#include "lab/day_watch.h"

#include <stdexcept>

#include "app/driver/lexer.h"
#include "app/driver/malformed.h"
#include "app/session/session.h"
#include "core/engine.h"

namespace lab {

DayWatch::DayWatch(app::Session& s) : session_(s) {
    // The manager is hidden with the rest of the day once the stage is cleared; the one the
    // day began with is watched to its end.
    manager_.reset(s.engine().findFirst<game::GameManager>());
    if (!manager_) throw std::runtime_error("the day's scene has no shown GameManager");
}

std::optional<core::Value> DayWatch::read(const std::string& name) const {
    try {
        const app::ValueName v =
            app::parseValueName(app::Token{app::Token::Kind::Word, name}, session_.registry());
        app::ValueRead r = app::readValue(v, session_.engine());
        if (!r.ok) return std::nullopt;
        return r.value;
    } catch (const app::Malformed&) {
        return std::nullopt;
    }
}

std::optional<double> DayWatch::number(const std::string& name) const {
    auto v = read(name);
    if (!v) return std::nullopt;
    if (auto* d = std::get_if<double>(&*v)) return *d;
    if (auto* i = std::get_if<std::int64_t>(&*v)) return static_cast<double>(*i);
    return std::nullopt;
}

bool DayWatch::managerShown() const {
    return manager_ && manager_->object().shown();
}

game::LossCause DayWatch::cause() const {
    return manager_ ? manager_->lossCause() : game::LossCause::none;
}

game::State DayWatch::state() const {
    return manager_ ? manager_->state() : game::State::Studying;
}

}  // namespace lab
