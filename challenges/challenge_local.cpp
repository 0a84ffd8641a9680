/*
 * Copies the catalogue's texts into the challenge screen's labels, once at start and again
 * whenever challengelist is called. Two arrays of member pointers turn the numbered label fields
 * into lists that run parallel to the catalogue, and both the writing and the registration walk
 * them by index.
 */
#include "challenges/challenge_local.h"

#include <string>

#include "challenges/language.h"
#include "core/registry.h"

namespace challenges {

// Entry i has to be the field numbered i + 1. A swapped pair would show the wrong challenge's name
// and also register the fields under each other's names.
const std::array<ChallengeLocal::Label, kChallengeCount> ChallengeLocal::kContent{
    &ChallengeLocal::Content1,  &ChallengeLocal::Content2,  &ChallengeLocal::Content3,
    &ChallengeLocal::Content4,  &ChallengeLocal::Content5,  &ChallengeLocal::Content6,
    &ChallengeLocal::Content7,  &ChallengeLocal::Content8,  &ChallengeLocal::Content9,
    &ChallengeLocal::Content10, &ChallengeLocal::Content11, &ChallengeLocal::Content12,
    &ChallengeLocal::Content13, &ChallengeLocal::Content14, &ChallengeLocal::Content15,
    &ChallengeLocal::Content16, &ChallengeLocal::Content17, &ChallengeLocal::Content18};
const std::array<ChallengeLocal::Label, kChallengeCount> ChallengeLocal::kReq{
    &ChallengeLocal::Req1,  &ChallengeLocal::Req2,  &ChallengeLocal::Req3,  &ChallengeLocal::Req4,
    &ChallengeLocal::Req5,  &ChallengeLocal::Req6,  &ChallengeLocal::Req7,  &ChallengeLocal::Req8,
    &ChallengeLocal::Req9,  &ChallengeLocal::Req10, &ChallengeLocal::Req11, &ChallengeLocal::Req12,
    &ChallengeLocal::Req13, &ChallengeLocal::Req14, &ChallengeLocal::Req15, &ChallengeLocal::Req16,
    &ChallengeLocal::Req17, &ChallengeLocal::Req18};

void ChallengeLocal::challengelist() {
    const LanguagePick pick = languagePick(engine());
    auto write = [this](bool english) {
        for (std::size_t i = 0; i < kChallengeCount; ++i) {
            const Challenge& c = catalogue()[i];
            // A label the scene did not supply is skipped, and the others are still written.
            if (core::TextLabel* name = (this->*kContent[i]).get())
                name->setText(english ? c.nameEnglish : c.nameKorean);
            if (core::TextLabel* req = (this->*kReq[i]).get())
                req->setText(english ? c.requirementEnglish : c.requirementKorean);
        }
    };
    // Korean goes first so that English overwrites it when both are picked. When neither is
    // picked, the labels keep the text they had.
    if (pick.korean) write(false);
    if (pick.english) write(true);
}

void ChallengeLocal::describe(core::Registry& registry) {
    auto type = registry.add<ChallengeLocal>("ChallengeLocal");
    // Field names count from 1 and the arrays from 0: index 0 is registered as Content1.
    for (std::size_t i = 0; i < kChallengeCount; ++i)
        type.field("Content" + std::to_string(i + 1), kContent[i]);
    for (std::size_t i = 0; i < kChallengeCount; ++i)
        type.field("Req" + std::to_string(i + 1), kReq[i]);
    type.method("challengelist", &ChallengeLocal::challengelist);
}

}  // namespace challenges
