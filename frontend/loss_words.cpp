#include "frontend/loss_words.h"

#include <array>

namespace frontend {

namespace {

using game::LossCause;
using game::PlayingState;

// The tutorial's pages, as it shows them (n / 9).
constexpr int kPageDay = 1, kPageHunger = 2, kPageStress = 3, kPageAnswer = 5, kPagePhone = 6,
              kPageGame = 7, kPageSleep = 9;

struct Visitor {
    const char* korean;    // with the particle of "caught by"
    const char* inRoomKo;  // with the subject particle
    const char* english;   // at the start of a sentence
    const char* pronoun;   // he or she
};
// By visitor code; the dog never tells, so he has no line.
constexpr std::array<Visitor, 4> kVisitors{{
    {"엄마한테", "엄마가", "Mom", "she"},
    {"여동생한테", "여동생이", "Your sister", "she"},
    {"", "", "", ""},
    {"아빠한테", "아빠가", "Dad", "he"},
}};

struct Doing {
    const char* korean;   // before "걸 들켰다"
    const char* english;  // after "saw you"
};
// By PlayingState.
constexpr std::array<Doing, 5> kDoings{{
    {"게임하는", "playing a computer game"},
    {"휴대폰 보는", "on your phone"},
    {"자는", "asleep"},
    {"낙서하는", "drawing"},
    {"공부하는", "studying"},
}};

struct Plain {
    LossCause cause;
    const char *korean, *english, *hintKorean, *hintEnglish;
    int page;
};
constexpr std::array<Plain, 6> kPlain{{
    {LossCause::knockUnanswered, "노크에 대답하지 않았다!", "Nobody answered the knock!",
     "노크 소리가 나면 2초 안에 대답 버튼을 누르자.", "Press Answer within two seconds of a knock.",
     kPageAnswer},
    {LossCause::stress, "스트레스가 폭발했다!", "Stress boiled over!",
     "공부하면 스트레스가 오른다: 틈틈이 딴짓을 하자.", "Studying raises stress: play a little.",
     kPageStress},
    {LossCause::laughing, "영상 보다가 웃음이 터져 버렸다!", "You burst out laughing at a video!",
     "영상을 오래 보면 웃음 게이지가 찬다: 제때 휴대폰을 내려놓자.",
     "Long videos fill the laughing gauge: put the phone down in time.", kPagePhone},
    {LossCause::anger, "게임하다 화가 나서 키보드를 내리쳤다!",
     "You smashed the keyboard in a rage!",
     "게임을 오래 하면 화남 게이지가 찬다: 넘치기 전에 그만하자.",
     "Long games fill the anger gauge: stop before it boils over.", kPageGame},
    {LossCause::hunger, "배고파서 쓰러졌다!", "You fainted from hunger!",
     "과자를 집어 먹고, 12시와 18시에는 밥을 먹자.",
     "Grab snacks, and join the meals at 12:00 and 18:00.", kPageHunger},
    {LossCause::foodComa, "과식해서 식곤증으로 잠들어 버렸다!", "You ate too much and dozed off!",
     "배부를 때 밥을 먹으면 식곤증이 온다: 게이지가 높으면 식사를 건너뛰자.",
     "A meal on a full stomach brings a food coma: skip it when the bar is high.", kPageHunger},
}};

template <std::size_t N, typename T>
const T* at(const std::array<T, N>& table, int i) {
    return i >= 0 && static_cast<std::size_t>(i) < N ? &table[static_cast<std::size_t>(i)]
                                                     : nullptr;
}

LossWords caught(const game::DayEndFacts& facts, PlayingState activity) {
    const Visitor* v = at(kVisitors, facts.visitor);
    const Doing* d = at(kDoings, static_cast<int>(activity));
    if (!v || !*v->english || !d) return {};
    LossWords w;
    w.korean = std::string(v->korean) + " " + d->korean + " 걸 들켰다!";
    w.english = std::string(v->english) + " saw you " + d->english + "!";
    if (activity == PlayingState::Sleeping) {
        // The wake-up second is what catches a sleeper.
        w.hintKorean = "잠에서 깨는 데 1초가 걸린다: 문이 열리기 전에 미리 공부 버튼을 누르자.";
        w.hintEnglish = "Waking up takes a second: press Study before the door opens.";
        w.tutorialPage = kPageSleep;
    } else if (facts.inRoom && !facts.doorOpen) {
        w.hintKorean = std::string(v->inRoomKo) + " 방에 있는 동안은 계속 공부하자.";
        w.hintEnglish = std::string("Keep studying while ") + v->pronoun + " is in the room.";
        w.tutorialPage = kPageDay;
    } else {
        w.hintKorean = "문이 열리기 전에 공부 버튼을 누르자.";
        w.hintEnglish = std::string("Press Study before ") + v->pronoun + " opens the door.";
        w.tutorialPage = kPageDay;
    }
    return w;
}

}  // namespace

LossWords lossWords(LossCause cause, const game::DayEndFacts& facts, PlayingState activity) {
    LossWords w;
    if (cause == LossCause::caught) {
        w = caught(facts, activity);
    } else {
        for (const Plain& p : kPlain)
            if (p.cause == cause)
                w = {p.korean, p.english, p.hintKorean, p.hintEnglish, "", "", p.page};
    }
    if (w.tutorialPage > 0) {
        std::string page = std::to_string(w.tutorialPage);
        w.pointerKorean = "처음이라면: 튜토리얼 " + page + "쪽에 설명이 있어요.";
        w.pointerEnglish = "New here? Page " + page + " of the tutorial explains this.";
    }
    return w;
}

}  // namespace frontend
