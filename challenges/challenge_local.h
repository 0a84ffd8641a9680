#pragma once

#include <array>

#include "challenges/catalogue.h"
#include "core/component.h"
#include "core/object.h"

namespace core {
class Registry;
}

namespace challenges {

// Writes the names and requirement lines of the eighteen challenges into the challenge
// screen's labels, in the language the player chose.
class ChallengeLocal : public core::Component {
  public:
    // The screen's labels show the chosen language from its first picture.
    void start() override { challengelist(); }
    void challengelist();

    static void describe(core::Registry& registry);

    // --- scene-supplied: the name and the requirement line of challenge n
    core::PartRef<core::TextLabel> Content1, Req1;
    core::PartRef<core::TextLabel> Content2, Req2;
    core::PartRef<core::TextLabel> Content3, Req3;
    core::PartRef<core::TextLabel> Content4, Req4;
    core::PartRef<core::TextLabel> Content5, Req5;
    core::PartRef<core::TextLabel> Content6, Req6;
    core::PartRef<core::TextLabel> Content7, Req7;
    core::PartRef<core::TextLabel> Content8, Req8;
    core::PartRef<core::TextLabel> Content9, Req9;
    core::PartRef<core::TextLabel> Content10, Req10;
    core::PartRef<core::TextLabel> Content11, Req11;
    core::PartRef<core::TextLabel> Content12, Req12;
    core::PartRef<core::TextLabel> Content13, Req13;
    core::PartRef<core::TextLabel> Content14, Req14;
    core::PartRef<core::TextLabel> Content15, Req15;
    core::PartRef<core::TextLabel> Content16, Req16;
    core::PartRef<core::TextLabel> Content17, Req17;
    core::PartRef<core::TextLabel> Content18, Req18;

    using Label = core::PartRef<core::TextLabel> ChallengeLocal::*;
    static const std::array<Label, kChallengeCount> kContent;
    static const std::array<Label, kChallengeCount> kReq;
};

}  // namespace challenges
