// The registry as the one description of a component: class-wide fields are restored from it.
#include <gtest/gtest.h>

#include "core/registry.h"
#include "tests/class_defaults.h"

namespace {

// A component written before the registry restored class fields: its own reset still runs.
struct OldWay : core::Component {
    inline static int registered = 4;
    inline static int unregistered = 9;
    static void resetClassDefaults() { unregistered = 9; }
    static void describe(core::Registry& r) {
        r.add<OldWay>("OldWay").classField("registered", &OldWay::registered);
    }
};

core::Value changed(const core::Value& v) {
    if (auto* b = std::get_if<bool>(&v)) return !*b;
    if (auto* i = std::get_if<std::int64_t>(&v)) return *i + 7;
    if (auto* d = std::get_if<double>(&v)) return *d + 7.5;
    if (auto* e = std::get_if<core::EnumValue>(&v)) return core::EnumValue{e->info, e->value + 1};
    if (auto* s = std::get_if<std::string>(&v)) return *s + "x";
    return v;
}

TEST(Registry, ResetRestoresEveryClassFieldOfTheGame) {
    const core::Registry& game = testing_support::gameRegistry();
    std::vector<std::pair<std::string, const core::ClassFieldInfo*>> fields;
    std::vector<std::string> before;
    for (const core::TypeInfo* t : game.types())
        for (auto& f : t->classFields) {
            fields.emplace_back(t->name + "." + f.name, &f);
            before.push_back(core::valueToString(f.get()));
        }
    ASSERT_FALSE(fields.empty());
    for (std::size_t i = 0; i < fields.size(); ++i) {
        auto& [name, f] = fields[i];
        ASSERT_TRUE(f->set(changed(f->get()))) << name;
        ASSERT_NE(core::valueToString(f->get()), before[i]) << name;
    }
    game.resetClassDefaults();
    for (std::size_t i = 0; i < fields.size(); ++i)
        EXPECT_EQ(core::valueToString(fields[i].second->get()), before[i]) << fields[i].first;
}

TEST(Registry, ATypesOwnResetStillRunsAfterItsFieldsAreRestored) {
    core::Registry r;
    OldWay::describe(r);
    OldWay::registered = 5;
    OldWay::unregistered = 1;
    r.resetClassDefaults();
    EXPECT_EQ(OldWay::registered, 4);
    EXPECT_EQ(OldWay::unregistered, 9);
}

}  // namespace
