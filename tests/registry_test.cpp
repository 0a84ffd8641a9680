// The registry as the one description of a component: class-wide fields are views onto the
// state of one session, so two sessions never see each other's values.
#include <gtest/gtest.h>

#include "core/registry.h"
#include "tests/game_session.h"

namespace {

core::Value changed(const core::Value& v) {
    if (auto* b = std::get_if<bool>(&v)) return !*b;
    if (auto* i = std::get_if<std::int64_t>(&v)) return *i + 7;
    if (auto* d = std::get_if<double>(&v)) return *d + 7.5;
    if (auto* e = std::get_if<core::EnumValue>(&v)) return core::EnumValue{e->info, e->value + 1};
    if (auto* s = std::get_if<std::string>(&v)) return *s + "x";
    return v;
}

TEST(Registry, EveryClassFieldOfTheGameIsOneSessionsOwn) {
    app::Session first(testing_support::gameSessionOptions());
    app::Session second(testing_support::gameSessionOptions());
    std::vector<std::pair<std::string, const core::ClassFieldInfo*>> fields;
    std::vector<std::string> before;
    for (const core::TypeInfo* t : first.registry().types())
        for (auto& f : t->classFields) {
            fields.emplace_back(t->name + "." + f.name, &f);
            before.push_back(core::valueToString(f.get(first.engine())));
        }
    ASSERT_GT(fields.size(), 40u);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        auto& [name, f] = fields[i];
        ASSERT_TRUE(f->set(first.engine(), changed(f->get(first.engine())))) << name;
        ASSERT_NE(core::valueToString(f->get(first.engine())), before[i]) << name;
    }
    // The second session's registry describes the same fields; they read its own values.
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const auto dot = fields[i].first.find('.');
        const core::TypeInfo* t = second.registry().type(fields[i].first.substr(0, dot));
        ASSERT_NE(t, nullptr) << fields[i].first;
        const core::ClassFieldInfo* f = t->classField(fields[i].first.substr(dot + 1));
        ASSERT_NE(f, nullptr) << fields[i].first;
        EXPECT_EQ(core::valueToString(f->get(second.engine())), before[i]) << fields[i].first;
    }
}

}  // namespace
