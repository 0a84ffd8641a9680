#include "game/stage_table.h"

#include <stdexcept>

#include "core/engine.h"

namespace game {

namespace {
// The session's own slot: sessions side by side on threads each hold their own table, or share
// one that no one changes.
struct StageTableSlot {
    std::shared_ptr<const StageTable> table;
};
}  // namespace

const StageTable& stageTable(const core::Engine& engine) {
    const std::shared_ptr<const StageTable>& table = engine.state<StageTableSlot>().table;
    if (!table) throw std::logic_error("this session was started without its stage table");
    return *table;
}

void useStageTable(const core::Engine& engine, std::shared_ptr<const StageTable> table) {
    engine.state<StageTableSlot>().table = std::move(table);
}

}  // namespace game
