#pragma once

#include "challenges/challenge_score.h"
#include "frontend/language_option.h"
#include "frontend/music_volume.h"
#include "game/game_manager.h"
#include "game/playing_type.h"
#include "game/stage.h"
#include "story/dialogue.h"
#include "systems/angry.h"
#include "systems/father_event.h"
#include "systems/game_system_pause.h"
#include "systems/hungry.h"
#include "systems/mosquito.h"
#include "systems/stress_ui.h"
#include "systems/time_system.h"

namespace testing_support {

// Every class-wide field of the game day back to its process-start value, so that no test
// inherits another's day. Days within one test keep what the previous day left, as the game does.
inline void resetAllClassDefaults() {
    game::GameManager::resetClassDefaults();
    game::Stage::resetClassDefaults();
    game::PlayingType::resetClassDefaults();
    systems::TimeSystem::resetClassDefaults();
    systems::StressUI::resetClassDefaults();
    systems::Angry::resetClassDefaults();
    systems::Laughing::resetClassDefaults();
    systems::Hungry::resetClassDefaults();
    systems::Snack::resetClassDefaults();
    systems::Mosquito::resetClassDefaults();
    systems::MosquitoSprite::resetClassDefaults();
    systems::FatherEvent::resetClassDefaults();
    systems::GameSystemPause::resetClassDefaults();
    story::dialogue::resetClassDefaults();
    frontend::LanguageOption::resetClassDefaults();
    frontend::MusicVolume::resetClassDefaults();
    challenges::ChallengeScore::resetClassDefaults();
}

}  // namespace testing_support
