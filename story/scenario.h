#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "story/csv_reader.h"

namespace story {

// One spoken line of a stage's story, as the story table gives it.
struct Scenario {
    std::string stage;  // "S1" to "S7"
    std::int32_t order = 0;
    std::string character;
    std::string dialogue;     // Korean
    std::string dialogueEng;  // English

    // All five values of a story row at once; nothing when a cell is missing or of the wrong
    // kind (a table that breaks the rules; the start-up check names such rows).
    static std::optional<Scenario> fromRow(const CsvRow& row);
};

}  // namespace story
