#include "frontend/local_labels.h"

#include "core/engine.h"
#include "core/registry.h"
#include "frontend/language_rule.h"

namespace frontend {

namespace {

constexpr LocalText kKnock{"똑똑똑", "KNOCK KNOCK"};
constexpr LocalText kClick{"찰칵!", "CLICK!"};
constexpr LocalText kFruit{"과일먹기 이벤트!", "Fruit Event!"};
constexpr LocalText kTouch{"말풍선 터치하여 진행", "Touch to proceed"};
constexpr LocalText kAccount{"계정 바꾸기", "Change account"};
constexpr LocalText kComplete{"완료", "Complete"};
constexpr LocalText kIncomplete{"미완료", "Incomplete"};
constexpr LocalText kCredit{
    "딴짓 연구소가 만들었어요\n인스타그램 @ttanjit_lab",
    "Made by Ttanjit Lab, the goofing-off workshop\nInstagram @ttanjit_lab"};

}  // namespace

void DoorOpenLocal::start() {
    auto l = byRule(engine());
    fill(doorsound1.get(), l, kKnock);
    fill(doorsound2.get(), l, kClick);
}

void DoorOpenLocal::describe(core::Registry& registry) {
    registry.add<DoorOpenLocal>("DoorOpenLocal")
        .field("doorsound1", &DoorOpenLocal::doorsound1)
        .field("doorsound2", &DoorOpenLocal::doorsound2);
}

void FruitAlarmLocal::start() {
    fill(Fruittext.get(), byRule(engine()), kFruit);
}

void FruitAlarmLocal::describe(core::Registry& registry) {
    registry.add<FruitAlarmLocal>("FruitAlarmLocal")
        .field("Fruittext", &FruitAlarmLocal::Fruittext);
}

void TouchLocal::start() {
    fill(Touchtext.get(), byRule(engine()), kTouch);
}

void TouchLocal::describe(core::Registry& registry) {
    registry.add<TouchLocal>("TouchLocal").field("Touchtext", &TouchLocal::Touchtext);
}

void CreditLocal::creditLocal() {
    fill(instagram.get(), byRule(engine()), kCredit);
}

void CreditLocal::describe(core::Registry& registry) {
    registry.add<CreditLocal>("CreditLocal")
        .field("instagram", &CreditLocal::instagram)
        .method("creditLocal", &CreditLocal::creditLocal);
}

void StageSelectLocal::settings() {
    fill(setting1.get(), byRule(engine()), kAccount);
}

void StageSelectLocal::challenges() {
    auto l = byRule(engine());
    fill(Challenge1.get(), l, kComplete);
    fill(Challenge2.get(), l, kIncomplete);
}

void StageSelectLocal::describe(core::Registry& registry) {
    registry.add<StageSelectLocal>("StageSelectLocal")
        .field("setting1", &StageSelectLocal::setting1)
        .optional()
        .field("Challenge1", &StageSelectLocal::Challenge1)
        .optional()
        .field("Challenge2", &StageSelectLocal::Challenge2)
        .optional()
        .method("settings", &StageSelectLocal::settings)
        .method("challenges", &StageSelectLocal::challenges);
}

void Localization::describe(core::Registry& registry) {
    registry.add<Localization>("Localization");
}

void LabelLocal::fill() {
    core::TextLabel* target = label ? label.get() : object().label();
    frontend::fill(target, byRule(engine()), {korean, english});
}

void LabelLocal::describe(core::Registry& registry) {
    registry.add<LabelLocal>("LabelLocal")
        .field("korean", &LabelLocal::korean)
        .field("english", &LabelLocal::english)
        .field("label", &LabelLocal::label)
        .optional();
}

}  // namespace frontend
