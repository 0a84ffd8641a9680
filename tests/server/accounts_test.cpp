// Signing in, tokens and names, on both stores.
#include "service_fixture.h"

TEST_P(ServiceTest, SignUpSignBackInAndSignOut) {
    TestPlayer p = signUp("  Minsu  ");
    EXPECT_EQ(p.name, "Minsu");
    // The token is 64 characters long, the length that the "not hex" and "unknown" cases of the
    // next test copy, so that those differ from a real token in content alone.
    EXPECT_EQ(p.token.size(), 64u);
    Answer me = get("/v1/me", p.token);
    ASSERT_EQ(me.status, 200);
    EXPECT_EQ(me.body, json({{"player", p.id}, {"name", "Minsu"}}));

    // The same device signs back in as the same player with a new token; both tokens work.
    Answer again = post("/v1/players/" + p.id + "/tokens", {{"deviceKey", p.deviceKey}});
    ASSERT_EQ(again.status, 200) << again.raw;
    EXPECT_EQ(again.body["player"], p.id);
    EXPECT_EQ(again.body["name"], "Minsu");
    std::string second = again.body["token"];
    EXPECT_NE(second, p.token);
    // The second token is tried while the first is still in force, and again after the first is
    // deleted, to show that each token lives and ends by itself.
    EXPECT_EQ(get("/v1/me", second).status, 200);

    // Signing out forgets that token only.
    EXPECT_EQ(send("DELETE", "/v1/tokens/current", "", p.token).status, 204);
    EXPECT_EQ(get("/v1/me", p.token).status, 401);
    EXPECT_EQ(get("/v1/me", second).status, 200);
}

TEST_P(ServiceTest, TokensThatAreNotAPlayersAreRefused) {
    TestPlayer p = signUp("Jiwoo");
    TestPlayer other = signUp("Other");
    // Each header is wrong in one way. "short" drops the first character and leaves 63, "unknown"
    // has the right shape but was never handed out, and "with a space" puts two spaces before a
    // good token.
    struct Case {
        const char* what;
        std::string header;
    } cases[] = {
        {"no header", ""},
        {"not bearer", "Basic " + p.token},
        {"short", "Bearer " + p.token.substr(1)},
        {"not hex", "Bearer " + std::string(64, 'z')},
        {"unknown", "Bearer " + std::string(64, 'a')},
        {"with a space", "Bearer  " + p.token},
    };
    for (const Case& c : cases) {
        httplib::Headers h;
        // An empty string stands for leaving the header out altogether, which is not the same as
        // sending it with an empty value.
        if (!c.header.empty()) h.emplace("Authorization", c.header);
        for (const char* path : {"/v1/me", "/v1/me/achievements"}) {
            Answer a = send("GET", path, "", "", 0, h);
            EXPECT_EQ(a.status, 401) << c.what << " " << path;
            EXPECT_TRUE(a.body.contains("error")) << c.what;
        }
        // The report itself is well formed, so a 401 can only come from the header. This covers a
        // writing route beside the two reading ones.
        Answer s =
            send("POST", "/v1/scores",
                 json({{"id", "r1"}, {"leaderboard", kBoard}, {"score", 5}}).dump(), "", 0, h);
        EXPECT_EQ(s.status, 401) << c.what;
    }
    // Another player's device key never signs in as this player.
    Answer wrong = post("/v1/players/" + p.id + "/tokens", {{"deviceKey", other.deviceKey}});
    // The player exists, so the answer is 401 and names the key. An id that belongs to nobody
    // gives 404 instead, as does an id holding an encoded slash.
    EXPECT_EQ(wrong.status, 401);
    EXPECT_EQ(wrong.body["field"], "deviceKey");
    EXPECT_EQ(post("/v1/players/" + std::string(32, 'b') + "/tokens", {{"deviceKey", p.deviceKey}})
                  .status,
              404);
    EXPECT_EQ(post("/v1/players/..%2f/tokens", {{"deviceKey", p.deviceKey}}).status, 404);
}

TEST_P(ServiceTest, NamesFollowTheRuleAndStayData) {
    // A name may have 16 characters, and 17 are refused. The limit is not in bytes: the family
    // emoji name takes 25 bytes but only 12 code points, and is kept. Its U+200D joiners are
    // accepted, while the zero-width U+200B is refused.
    struct Case {
        std::string typed;
        int status;
        std::string kept;
    } cases[] = {
        {"');DROP TABLE p-", 201, "');DROP TABLE p-"},
        {"' OR 1=1 --", 201, "' OR 1=1 --"},
        {"김철수", 201, "김철수"},
        {"  padded\t", 201, "padded"},
        {"\u3000wide space\u00a0", 201, "wide space"},
        // Decomposed "가" (U+1100 U+1161) is kept composed, so both spellings are one name.
        {"\u1100\u1161\u1100\u1161", 201, "\uac00\uac00"},
        {"zero\u200bwidth", 400, ""},
        {"bidi\u202eflip", 400, ""},
        {"\U0001F468\u200D\U0001F469\u200D\U0001F467 family", 201,
         "\U0001F468\u200D\U0001F469\u200D\U0001F467 family"},
        {"", 400, ""},
        {"   ", 400, ""},
        {"tab\tinside", 400, ""},
        {"new\nline", 400, ""},
        {std::string(17, 'x'), 400, ""},
        {std::string(16, 'x'), 201, std::string(16, 'x')},
    };
    for (const Case& c : cases) {
        Answer a = post("/v1/players", {{"name", c.typed}, {"deviceKey", deviceKey()}});
        EXPECT_EQ(a.status, c.status) << c.typed << ": " << a.raw;
        if (c.status == 201) {
            EXPECT_EQ(a.body["name"], c.kept);
            // Reading the name back with the new token checks what the store kept, not only what
            // the sign-up answer echoed.
            EXPECT_EQ(get("/v1/me", a.body["token"].get<std::string>()).body["name"], c.kept);
        } else {
            EXPECT_EQ(a.body["field"], "name") << c.typed;
        }
    }
    // Renaming keeps the same rule; the players' table is still there and whole.
    TestPlayer p = signUp("Before");
    Answer renamed =
        send("PUT", "/v1/me/name", json({{"name", "x';DELETE FROM--"}}).dump(), p.token);
    ASSERT_EQ(renamed.status, 200) << renamed.raw;
    EXPECT_EQ(renamed.body["name"], "x';DELETE FROM--");
    // A refused rename must leave the earlier name in place, which the next line reads back.
    EXPECT_EQ(send("PUT", "/v1/me/name", json({{"name", ""}}).dump(), p.token).status, 400);
    EXPECT_EQ(get("/v1/me", p.token).body["name"], "x';DELETE FROM--");
}

// Every ServiceTest case linked into the same program runs once per store through this single
// instantiation. The parameter becomes the end of the test's name, so it may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Stores, ServiceTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });
