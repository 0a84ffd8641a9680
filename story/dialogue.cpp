/*
 * Plays a stage's story from a CSV table. The rows are dealt once into one queue per stage; each
 * touch then takes the front line of the current stage's queue, writes its text, switches bubbles
 * and portraits, and lowers that stage's counter. A touch that finds the counter at zero or the
 * queue empty changes scene instead. The queues must be filled before a line is taken, so both
 * start() and the touch handler ask for the load.
 */
#include "story/dialogue.h"

#include <string_view>

#include "core/engine.h"
#include "core/registry.h"
#include "save/keys.h"
#include "state/game_state.h"
#include "story/language.h"
#include "story/story_table.h"

namespace story {

namespace {

// The order matters: portraits() uses the value as an index into its own list of objects, so a new
// or moved entry has to be matched there.
enum class Portrait { Boy, Mother, Sister, Father, Dog };

struct PortraitStep {
    Portrait who;
    bool show;
};

// What one speaker's line does to the portraits, by stage. An empty entry changes nothing.
struct SpeakerRule {
    std::string_view speaker;
    std::array<PortraitStep, 2> steps;
    // Only the first count steps are carried out; the one-step form of rule() fills the second
    // slot with a copy that is not reached.
    int count;
};

struct StageRules {
    std::array<SpeakerRule, 6> speakers;
    // Slots from count on are not searched, so a rule added to a table needs its count raised too.
    int count;
};

constexpr PortraitStep shows(Portrait p) {
    return {p, true};
}
constexpr PortraitStep hides(Portrait p) {
    return {p, false};
}

constexpr SpeakerRule rule(std::string_view speaker, PortraitStep a, PortraitStep b) {
    return {speaker, {a, b}, 2};
}
constexpr SpeakerRule rule(std::string_view speaker, PortraitStep a) {
    return {speaker, {a, a}, 1};
}

using P = Portrait;
constexpr StageRules kMotherStory{
    {rule(kBoy, shows(P::Boy), hides(P::Mother)), rule(kMother, hides(P::Boy), shows(P::Mother))},
    2};
constexpr StageRules kSisterStory{
    {rule(kBoy, shows(P::Boy), hides(P::Sister)), rule(kSister, hides(P::Boy), shows(P::Sister))},
    2};
constexpr StageRules kFatherStory{
    {rule(kBoy, shows(P::Boy), hides(P::Father)), rule(kFather, hides(P::Boy), shows(P::Father))},
    2};
constexpr StageRules kMosquitoStory{
    {rule(kBoy, shows(P::Boy), hides(P::Mother)), rule(kMother, hides(P::Boy), shows(P::Mother)),
     rule(kMosquito, hides(P::Boy))},
    3};
// The whole family comes in as a chain, mother, sister, father, dog, mosquito: each newcomer
// hides only the one before, which is right when the story brings them in that order.
constexpr StageRules kFamilyStory{
    {rule(kBoy, shows(P::Boy), hides(P::Mother)), rule(kMother, hides(P::Boy), shows(P::Mother)),
     rule(kSister, hides(P::Boy), shows(P::Sister)),
     rule(kFather, hides(P::Sister), shows(P::Father)), rule(kDog, hides(P::Father), shows(P::Dog)),
     rule(kMosquito, hides(P::Dog))},
    6};
// Indexed by stage minus one: stages 1, 2 and 7 share the mother's rules, stage 5 adds the
// mosquito and stage 6 has the whole family.
constexpr std::array<const StageRules*, 7> kPortraitRules{
    &kMotherStory,   &kMotherStory, &kSisterStory, &kFatherStory,
    &kMosquitoStory, &kFamilyStory, &kMotherStory};

// The lookups by stage minus one rely on this range; with any other number a touch does nothing.
bool isStoryStage(int s) {
    return s >= 1 && s <= static_cast<int>(kStoryStages.size());
}

}  // namespace

void dialogue::start() {
    load();
}

void dialogue::load() {
    if (loaded_) return;
    // The flag goes up before the read, so a table that gave no rows is not read again on later
    // touches.
    loaded_ = true;
    data = CSVReader::Read(engine().resources(), kStoryResource);
    // The start-up check refuses a broken table; this only meets one that changed since.
    if (data.empty()) engine().log().line("dialogue: the story table 'scenario' has no rows");
    for (const CsvRow& row : data) {
        auto it = row.find(std::string(kColStage));
        const auto* stage = it == row.end() ? nullptr : std::get_if<std::string>(&it->second);
        if (!stage) continue;
        for (std::size_t i = 0; i < kStoryStages.size(); ++i) {
            if (*stage != kStoryStages[i]) continue;
            // Lines queue up as the table lists them; the order cell must be present but does not
            // sort them.
            if (auto line = Scenario::fromRow(row)) stageScenario[i].push_back(std::move(*line));
            break;
        }
    }
}

// Returns a reference so that the caller's decrement reaches the member. The stage must already be
// known to be 1 to 7.
std::int32_t& dialogue::counter(int stage) {
    std::int32_t* counters[] = {&cnt1, &cnt2, &cnt3, &cnt4, &cnt5, &cnt6, &cnt7};
    return *counters[stage - 1];
}

void dialogue::fClick() {
    const int s = state::session(engine()).SceneNum;
    if (!isStoryStage(s)) return;
    load();
    std::int32_t& left = counter(s);
    // The last line stays up until one more touch: with cnt1 at 12, touches 1 to 12 show lines and
    // the 13th leaves.
    if (left == 0) return leave(engine());
    auto& queue = stageScenario[static_cast<std::size_t>(s - 1)];
    if (queue.empty()) {
        // A table with fewer lines than the dialogue shows: end the story rather than show
        // nothing on every further touch.
        engine().log().line("dialogue: the story of stage " + std::to_string(s) +
                            " ran out of lines with " + std::to_string(left) + " still to show");
        return leave(engine());
    }
    // Moved out first, because the pop destroys the front element.
    Scenario line = std::move(queue.front());
    queue.pop_front();
    show(s, line);
    --left;
}

// When both passes run, the second replaces the Korean text, while bubble and portraits are set
// again to the same state.
void dialogue::show(int stage, const Scenario& line) {
    const LanguagePasses passes = languagePasses(engine());
    if (passes.korean) {
        if (auto* l = characterText.get()) l->setText(line.dialogue);
        bubble(line);
        portraits(stage, line);
    }
    if (passes.english) {
        if (auto* l = characterText.get()) l->setText(line.dialogueEng);
        bubble(line);
        portraits(stage, line);
    }
}

void dialogue::bubble(const Scenario& line) {
    const bool boy = line.character == kBoy;
    core::setActive(TBM, boy);
    core::setActive(TB, !boy);
}

// A speaker without a rule in this stage leaves the portraits as they are. In stage 6 the father's
// line hides the sister and shows the father.
void dialogue::portraits(int stage, const Scenario& line) {
    const StageRules& rules = *kPortraitRules[static_cast<std::size_t>(stage - 1)];
    for (int i = 0; i < rules.count; ++i) {
        const SpeakerRule& r = rules.speakers[static_cast<std::size_t>(i)];
        if (r.speaker != line.character) continue;
        for (int k = 0; k < r.count; ++k) {
            const PortraitStep& step = r.steps[static_cast<std::size_t>(k)];
            const core::ObjectRef* target[] = {&juingong, &mother, &sister, &father, &dog};
            core::setActive(*target[static_cast<int>(step.who)], step.show);
        }
        return;
    }
}

// Needs no instance, so the Skip button can pass it as a plain function and share this exit.
void dialogue::leave(core::Engine& engine) {
    engine.loadScene(save::read(engine.prefs(), save::kTutorial) != 0 ? "InGame" : "Tutorial");
}

void dialogue::onDestroy() {
    data.clear();
    for (auto& q : stageScenario)
        q.clear();
    if (enginePtr()) engine().resources().releaseUnused();
}

void dialogue::describe(core::Registry& registry) {
    registry.add<dialogue>("dialogue")
        .field("juingong", &dialogue::juingong)
        .field("father", &dialogue::father)
        .field("mother", &dialogue::mother)
        .field("sister", &dialogue::sister)
        .field("dog", &dialogue::dog)
        .field("TBM", &dialogue::TBM)
        .field("TB", &dialogue::TB)
        .field("characterText", &dialogue::characterText)
        .state("cnt1", &dialogue::cnt1)
        .state("cnt2", &dialogue::cnt2)
        .state("cnt3", &dialogue::cnt3)
        .state("cnt4", &dialogue::cnt4)
        .state("cnt5", &dialogue::cnt5)
        .state("cnt6", &dialogue::cnt6)
        .state("cnt7", &dialogue::cnt7)
        .classField("SceneNum", &state::SessionState::SceneNum)
        .method("buttonclick", &dialogue::buttonclick);
}

}  // namespace story
