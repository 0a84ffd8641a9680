#pragma once

#include <optional>
#include <string>

#include "app/driver/names.h"
#include "core/ref.h"
#include "core/value.h"
#include "game/game_manager.h"
#include "game/loss_cause.h"

namespace app {
class Session;
}

namespace lab {

// How the day stands, for the lab's records (never for its players): the day's manager, watched
// from the day's first frame to its end, and values the game names, read the way a test script
// reads them (nothing when the game has no such value or no shown component holds it now).
class DayWatch {
  public:
    // Throws std::runtime_error when the day's scene has no shown GameManager.
    explicit DayWatch(app::Session& s);

    std::optional<core::Value> read(const std::string& name) const;
    std::optional<double> number(const std::string& name) const;
    bool managerShown() const;
    game::LossCause cause() const;
    // The day's state; Studying once its manager is gone (a scene the day did not expect).
    game::State state() const;

  private:
    app::Session& session_;
    core::Ref<game::GameManager> manager_;
};

}  // namespace lab
