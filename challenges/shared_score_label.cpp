#include "challenges/shared_score_label.h"

#include <iterator>

#include "challenges/language.h"
#include "core/engine.h"
#include "core/registry.h"
#include "services/game_services.h"

namespace challenges {

namespace {

using Reason = core::SharedScore::Reason;

struct Words {
    Reason reason;
    const char* english;
    const char* korean;
};

// Why the service refused the day's score.
constexpr Words kRefusals[] = {
    {Reason::Outdated, "Update the game: the shared board takes days of the newest version only.",
     "게임을 업데이트하세요: 공유 순위표는 최신 버전의 기록만 받아요."},
    {Reason::TicketUsed, "Score not accepted: this day's ticket was used already.",
     "기록이 등록되지 않았어요: 이 판의 티켓은 이미 사용됐어요."},
    {Reason::TicketExpired, "Score not accepted: this day's ticket expired before it arrived.",
     "기록이 등록되지 않았어요: 도착하기 전에 이 판의 티켓이 만료됐어요."},
    {Reason::TicketNotOurs, "Score not accepted: this day's ticket was not dealt to this player.",
     "기록이 등록되지 않았어요: 이 판의 티켓은 이 플레이어의 것이 아니에요."},
    {Reason::WrongSeed, "Score not accepted: the day did not start as its ticket said.",
     "기록이 등록되지 않았어요: 이 판은 티켓대로 시작하지 않았어요."},
    {Reason::TooSoon, "Score not accepted: it arrived sooner than the day lasted.",
     "기록이 등록되지 않았어요: 판이 걸린 시간보다 빨리 도착했어요."},
    {Reason::NotItsScore, "Score not accepted: the day, played again, came to another score.",
     "기록이 등록되지 않았어요: 판을 다시 재생한 결과가 기록과 달라요."},
    {Reason::TooLong, "Score not accepted: the day's replay is too long for the shared board.",
     "기록이 등록되지 않았어요: 이 판의 리플레이가 너무 길어요."},
    {Reason::NotUnderstood, "Score not accepted: the day's replay could not be read.",
     "기록이 등록되지 않았어요: 이 판의 리플레이를 읽지 못했어요."},
    {Reason::NotAllowed, "Score not accepted: this player may not send scores.",
     "기록이 등록되지 않았어요: 이 플레이어는 기록을 보낼 수 없어요."},
    {Reason::Other, "Score not accepted by the shared board.",
     "공유 순위표가 기록을 받지 않았어요."},
};

constexpr Words kOffline = {Reason::None, "Played offline: this score stays on this device.",
                            "오프라인으로 플레이했어요: 이 기록은 이 기기에만 남아요."};

const Words* wordsOf(const core::SharedScore& s) {
    using State = core::SharedScore::State;
    if (s.state == State::Offline) return &kOffline;
    if (s.state != State::Refused) return nullptr;
    for (const Words& w : kRefusals)
        if (w.reason == s.reason) return &w;
    return &kRefusals[std::size(kRefusals) - 1];
}

}  // namespace

std::string SharedScoreLabel::wanted() const {
    const Words* w = wordsOf(engine().services().sharedScore());
    if (!w) return "";
    return languagePick(engine()).english ? w->english : w->korean;
}

void SharedScoreLabel::describe(core::Registry& registry) {
    registry.add<SharedScoreLabel>("SharedScoreLabel")
        .field("label", labelField<SharedScoreLabel>());
}

}  // namespace challenges
