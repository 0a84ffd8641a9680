#pragma once

#include <array>
#include <cstddef>

#include "core/parts.h"
#include "game/game_manager.h"
#include "game/states.h"

namespace game {

// The boy's six looks, each an animation flag on its own animator with one looping sound. The
// computer game turns into rage from this anger level on: the angry look comes on top of the
// game's, and its sound replaces the game's.
struct BoyLook {
    core::AnimFlag flag;
    core::PartRef<core::Animator> GameManager::*animator;
    core::ObjectRef GameManager::*loop;
};

enum class Look : std::size_t { Studying, PlayingPhone, PlayingComputer, Drawing, Sleeping, Angry };

inline constexpr std::array<BoyLook, 6> kBoyLooks{{
    {core::AnimFlag{"Studying"}, &GameManager::studying, &GameManager::StudyingAudio},
    {core::AnimFlag{"PlayingPhone"}, &GameManager::playingPhone, &GameManager::PhoneAudio},
    {core::AnimFlag{"PlayingComputer"}, &GameManager::playingComputer, &GameManager::ComputerAudio},
    {core::AnimFlag{"Drawing"}, &GameManager::drawing, &GameManager::DrawingAudio},
    {core::AnimFlag{"Sleeping"}, &GameManager::sleeping, &GameManager::SleepingAudio},
    {core::AnimFlag{"AngryComputer"}, &GameManager::angryComputer,
     &GameManager::AngryComputerAudio},
}};

inline constexpr float kAngryLook = 7.0f;

// The look an activity shows (the computer game before its anger is looked at).
constexpr Look lookOf(PlayingState activity) {
    switch (activity) {
        case PlayingState::PlayingComputer:
            return Look::PlayingComputer;
        case PlayingState::PlayingPhone:
            return Look::PlayingPhone;
        case PlayingState::Sleeping:
            return Look::Sleeping;
        case PlayingState::Drawing:
            return Look::Drawing;
        case PlayingState::Studying:
            break;
    }
    return Look::Studying;
}

}  // namespace game
