/*
 * Fills the tutorial's page labels from its table. Each row names a label, the name's position in
 * kTutorialLabels picks the text object, and the language passes decide which of the row's texts
 * is written. The table is read again on each call, and nothing is kept between calls.
 */
#include "story/tutorial_local.h"

#include <algorithm>

#include "core/engine.h"
#include "core/registry.h"
#include "story/csv_reader.h"
#include "story/language.h"
#include "story/tutorial_table.h"

namespace story {

void TutorialLocal::tutoriallist() {
    // Must stay in the order of kTutorialLabels, as the two are joined by position: "stressText"
    // is at index 2 in both.
    core::PartRef<core::TextLabel>* labels[] = {&timeText,  &hungerText, &stressText,
                                                &studyText, &yesText,    &phoneText,
                                                &gameText,  &doodleText, &sleepText};
    const LanguagePasses passes = languagePasses(engine());
    for (const CsvRow& row : CSVReader::Read(engine().resources(), kTutorialResource)) {
        // Gives null for a missing or non-text cell; the pointer refers into the row and is good
        // only for this turn of the loop.
        auto text = [&row](std::string_view col) -> const std::string* {
            auto it = row.find(std::string(col));
            return it == row.end() ? nullptr : std::get_if<std::string>(&it->second);
        };
        const std::string* name = text(kColLabel);
        if (!name) continue;
        auto it = std::find(kTutorialLabels.begin(), kTutorialLabels.end(), *name);
        if (it == kTutorialLabels.end()) continue;
        core::TextLabel* label = labels[it - kTutorialLabels.begin()]->get();
        // A label the scene did not supply is skipped, and the other rows are still applied.
        if (!label) continue;
        if (const std::string* ko = text(kColText); ko && passes.korean) label->setText(*ko);
        // Comes second so that English wins when both passes run; if the English cell is missing,
        // the Korean text stays.
        if (const std::string* en = text(kColTextEng); en && passes.english) label->setText(*en);
    }
}

void TutorialLocal::describe(core::Registry& registry) {
    registry.add<TutorialLocal>("TutorialLocal")
        .field("timeText", &TutorialLocal::timeText)
        .field("hungerText", &TutorialLocal::hungerText)
        .field("stressText", &TutorialLocal::stressText)
        .field("studyText", &TutorialLocal::studyText)
        .field("yesText", &TutorialLocal::yesText)
        .field("phoneText", &TutorialLocal::phoneText)
        .field("gameText", &TutorialLocal::gameText)
        .field("doodleText", &TutorialLocal::doodleText)
        .field("sleepText", &TutorialLocal::sleepText)
        .method("tutoriallist", &TutorialLocal::tutoriallist);
}

}  // namespace story
