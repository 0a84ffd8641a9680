/*
 * Turns a parsed CSV row into a story line, all or nothing, through a typed cell lookup.
 */
#include "story/scenario.h"

#include "story/story_table.h"

namespace story {

namespace {

template <class T>
const T* cell(const CsvRow& row, std::string_view column) {
    auto it = row.find(std::string(column));
    return it == row.end() ? nullptr : std::get_if<T>(&it->second);
}

}  // namespace

std::optional<Scenario> Scenario::fromRow(const CsvRow& row) {
    const auto* stage = cell<std::string>(row, kColStage);
    const auto* order = cell<std::int32_t>(row, kColOrder);
    const auto* character = cell<std::string>(row, kColCharacter);
    const auto* ko = cell<std::string>(row, kColDialogue);
    const auto* en = cell<std::string>(row, kColDialogueEng);
    // A cell of the wrong type comes back null just like an absent one, so a dialogue cell read as
    // a number drops the whole row.
    if (!stage || !order || !character || !ko || !en) return std::nullopt;
    return Scenario{*stage, *order, *character, *ko, *en};
}

}  // namespace story
