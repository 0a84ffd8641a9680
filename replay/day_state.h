#pragma once

// What a day starts from and ends with, read and written through the registry's names, so a
// field that moves from one class to another keeps its place in replays.
#include <optional>
#include <string>
#include <vector>

#include "core/value.h"
#include "replay/replay.h"

namespace core {
class Engine;
class Prefs;
class Registry;
}  // namespace core

namespace replay {

std::optional<FieldValue> toFieldValue(const core::Value& v);

// Every class-wide field of every registered type, in the registry's order.
std::vector<NamedValue> classFields(const core::Registry& registry, const core::Engine& engine);
// Writes them back; the first name this game has no field for (or a value of another kind)
// is returned as a message, and nothing after it is written.
std::string applyClassFields(const core::Registry& registry, const core::Engine& engine,
                             const std::vector<NamedValue>& values);

std::vector<StoredEntry> storedValues(const core::Prefs& prefs);
void applyStored(core::Prefs& prefs, const std::vector<StoredEntry>& entries);

// The day's result as the outcome keeps it: the state, the clock, the gauges and the score.
Outcome captureOutcome(core::Engine& engine, const core::Registry& registry, Outcome::Ending ending,
                       std::int64_t steps);

// "state Gameover, 12 : 30, score 750, ..." for a person; the differences of two outcomes,
// one per line, for a refusal.
std::string describe(const Outcome& o);
std::string differences(const Outcome& recorded, const Outcome& replayed);

}  // namespace replay
