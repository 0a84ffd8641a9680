#include "frontend/register_frontend.h"
#include "core/registry.h"
#include "frontend/audio_play.h"
#include "frontend/back_key.h"
#include "frontend/background_music.h"
#include "frontend/btn_type.h"
#include "frontend/game_day_volumes.h"
#include "frontend/game_over_local.h"
#include "frontend/ingame_local.h"
#include "frontend/label_animations.h"
#include "frontend/language_mark.h"
#include "frontend/language_option.h"
#include "frontend/local_labels.h"
#include "frontend/menu_markers.h"
#include "frontend/music_volume.h"
#include "frontend/save_replay_button.h"
#include "frontend/screen_fitting.h"
#include "frontend/slider_control.h"
#include "frontend/stage_unlock.h"

namespace frontend {

void registerFrontend(core::Registry& registry) {
    ScreenController::describe(registry);
    CameraResolution::describe(registry);
    Screenshot::describe(registry);
    BtnType::describe(registry);
    StageUnlock::describe(registry);
    MainUI::describe(registry);
    InGameUI::describe(registry);
    BackKey::describe(registry);
    SaveReplayButton::describe(registry);

    LanguageOption::describe(registry);
    DoorOpenLocal::describe(registry);
    FruitAlarmLocal::describe(registry);
    TouchLocal::describe(registry);
    CreditLocal::describe(registry);
    StageSelectLocal::describe(registry);
    IngameLocal::describe(registry);
    Localization::describe(registry);
    LabelLocal::describe(registry);
    GameOverLocal::describe(registry);
    LanguageMark::describe(registry);

    MusicVolume::describe(registry);
    SliderControl::describe(registry);
    StartMusic::describe(registry);
    backstop::describe(registry);
    InGameAudioController::describe(registry);
    SoundEffectVolume::describe(registry);
    AudioPlay::describe(registry);

    BlinkAnim::describe(registry);
    SpringAnim::describe(registry);
    infinityTB::describe(registry);
}

}  // namespace frontend
