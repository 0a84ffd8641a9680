// What lost the day, read from the state that ended it: every way a day ends, and which wins
// when several hold at once.
#include <gtest/gtest.h>

#include "game/loss_cause.h"

namespace {

using game::DayEndFacts;
using game::LossCause;

// Checks how lossCauseOf turns a snapshot of the day's last state into one cause, without an
// engine or a scene. Every case starts from calm facts, with stress and fullness at 5, well away
// from the limits of 10 and 0, and changes only what it names. Where several causes hold at once,
// the cases fix the order: a food coma comes before an unanswered knock, a knock before being
// caught, and being caught before a full or empty gauge.
DayEndFacts calm() {
    DayEndFacts f;
    f.stress = 5;
    f.fullness = 5;
    return f;
}

// The text in what is printed on failure, as the table's rows have no other label.
struct Case {
    const char* what;
    DayEndFacts facts;
    LossCause cause;
};

// Takes a plain function pointer, so the lambdas passed in cannot capture; each gets its own copy
// of the calm facts, and no case affects another.
DayEndFacts with(void (*change)(DayEndFacts&)) {
    DayEndFacts f = calm();
    change(f);
    return f;
}

TEST(LossCause, EveryWayADayEndsHasItsCause) {
    // Visitor 2, the dog, is the exception to follow through the table: its look through the open
    // door costs nothing, even in a coma, yet its unanswered knock still loses the day. The gauge
    // limits are inclusive: stress 10 loses and 9.99 does not, and fullness loses at 0 as well as
    // below it.
    const Case cases[] = {
        {"nothing wrong", calm(), LossCause::none},
        {"mother looks in on a game",
         with([](DayEndFacts& f) { f.doorOpen = true, f.visitor = 0, f.playing = true; }),
         LossCause::caught},
        {"father dances in the room while he draws",
         with([](DayEndFacts& f) { f.inRoom = true, f.visitor = 3, f.playing = true; }),
         LossCause::caught},
        {"the dog sees him play and tells nobody",
         with([](DayEndFacts& f) { f.doorOpen = true, f.visitor = 2, f.playing = true; }),
         LossCause::none},
        {"someone looks in on him studying",
         with([](DayEndFacts& f) { f.doorOpen = true, f.visitor = 1; }), LossCause::none},
        {"a knock runs out while he studies, the door swings open",
         with([](DayEndFacts& f) { f.knockUnanswered = true, f.doorOpen = true; }),
         LossCause::knockUnanswered},
        {"a knock runs out while he plays", with([](DayEndFacts& f) {
             // The open door and the game would mean caught by themselves; the knock that ran out
             // has to win.
             f.knockUnanswered = true, f.doorOpen = true, f.playing = true;
         }),
         LossCause::knockUnanswered},
        {"the dog's knock runs out too",
         with([](DayEndFacts& f) { f.knockUnanswered = true, f.visitor = 2; }),
         LossCause::knockUnanswered},
        {"a knock runs out in a food coma",
         with([](DayEndFacts& f) { f.knockUnanswered = true, f.foodComa = true; }),
         LossCause::foodComa},
        {"found asleep in a food coma",
         with([](DayEndFacts& f) { f.doorOpen = true, f.playing = true, f.foodComa = true; }),
         LossCause::foodComa},
        {"a coma with the dog at the open door is no loss", with([](DayEndFacts& f) {
             // The coma is a cause only together with a visit that counts, and the dog's does not.
             f.doorOpen = true, f.visitor = 2, f.playing = true, f.foodComa = true;
         }),
         LossCause::none},
        {"stress at the top", with([](DayEndFacts& f) { f.stress = 10; }), LossCause::stress},
        {"stress above the top", with([](DayEndFacts& f) { f.stress = 12.5f; }), LossCause::stress},
        {"stress just short", with([](DayEndFacts& f) { f.stress = 9.99f; }), LossCause::none},
        {"laughing full", with([](DayEndFacts& f) { f.laughing = 10; }), LossCause::laughing},
        {"anger full", with([](DayEndFacts& f) { f.anger = 10.05f; }), LossCause::anger},
        {"hunger empty", with([](DayEndFacts& f) { f.fullness = 0; }), LossCause::hunger},
        {"hunger below empty", with([](DayEndFacts& f) { f.fullness = -0.5f; }), LossCause::hunger},
        {"the door beats a full gauge in the same frame", with([](DayEndFacts& f) {
             // Three causes hold here, caught, stress and hunger, and the door is reported.
             f.doorOpen = true, f.playing = true, f.stress = 10, f.fullness = 0;
         }),
         LossCause::caught},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lossCauseOf(c.facts), c.cause) << c.what;
}

TEST(LossCause, NamesAreTheScriptsAndTheStores) {
    // The texts are spelled out so that renaming an enumerator or reordering the name table cannot
    // change them unnoticed.
    EXPECT_EQ(game::lossCauseName(LossCause::none), "none");
    EXPECT_EQ(game::lossCauseName(LossCause::knockUnanswered), "knockUnanswered");
    EXPECT_EQ(game::lossCauseName(LossCause::foodComa), "foodComa");
    // Out of range reads as none rather than past the table.
    EXPECT_EQ(game::lossCauseName(static_cast<LossCause>(99)), "none");
}

}  // namespace
