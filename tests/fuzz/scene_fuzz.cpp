// Mutations of the game's own scenes fed to the scene loader: wrong types, dropped and unknown
// keys, deep nesting, deep children, style cycles, invalid UTF-8 and cut-off files. Every input
// must either load or be refused with messages that each name the file; nothing may crash,
// hang or escape as another exception. Run under the sanitizer build in CI.
//
//   STUDYROOM_FUZZ_ITERATIONS=N   inputs to try (default 2000)
//   STUDYROOM_FUZZ_SEED=S         the first seed (default 1); each input uses seed S + i
// A failing input is written next to the temporary folder and named in the output.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/engine.h"
#include "core/log.h"
#include "core/memory_storage.h"
#include "core/prefs.h"
#include "core/registry.h"
#include "core/scene_loader.h"
#include "game/register_game.h"
#include "platform/headless/recording_audio.h"
#include "services/game_services.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

long long envNumber(const char* name, long long fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoll(v) : fallback;
}

class Mutator {
  public:
    explicit Mutator(std::uint64_t seed) : rng_(seed) {}

    std::string mutate(const json& scene) {
        json doc = scene;
        std::string deep;  // text put in place of a marker once the tree is written out
        int treeMutations = 1 + pick(3);
        for (int i = 0; i < treeMutations; ++i)
            mutateTree(doc, deep);
        std::string text = doc.dump(pick(2) ? -1 : 2);
        if (!deep.empty())
            if (auto at = text.find("\"@@deep@@\""); at != std::string::npos)
                text.replace(at, 10, deep);
        if (pick(4) == 0) mutateBytes(text);
        return text;
    }

  private:
    std::size_t pick(std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_);
    }

    static void collect(json& j, std::vector<json*>& all) {
        all.push_back(&j);
        if (j.is_structured())
            for (auto& v : j)
                collect(v, all);
    }

    json randomValue() {
        switch (pick(12)) {
            case 0:
                return "zero";
            case 1:
                return 7;
            case 2:
                return -1e12;
            case 3:
                return 2.5;
            case 4:
                return true;
            case 5:
                return nullptr;
            case 6:
                return json::array();
            case 7:
                return json::object();
            case 8:
                return json::array({1, 2});
            case 9:
                return "#zz";
            case 10:
                return 1e300;
            default:
                return std::string(1000, 'x');
        }
    }

    static std::string nestedLists(std::size_t depth) {
        return std::string(depth, '[') + std::string(depth, ']');
    }

    static std::string childChain(std::size_t depth) {
        std::string out;
        for (std::size_t i = 0; i < depth; ++i)
            out += "{\"name\": \"C\", \"children\": [";
        out += "{\"name\": \"C\"}";
        for (std::size_t i = 0; i < depth; ++i)
            out += "]}";
        return out;
    }

    void mutateTree(json& doc, std::string& deep) {
        // An earlier mutation may have replaced the whole scene.
        if (!doc.is_object()) doc = json::object({{"objects", doc}});
        std::vector<json*> all;
        collect(doc, all);
        std::vector<json*> objects;
        for (json* j : all)
            if (j->is_object()) objects.push_back(j);
        json& node = *all[pick(all.size())];
        json& object = *objects[pick(objects.size())];
        switch (pick(8)) {
            case 0:
            case 1:
                node = randomValue();
                break;
            case 2:
                if (!object.empty()) {
                    auto it = object.begin();
                    std::advance(it, static_cast<long>(pick(object.size())));
                    object.erase(it);
                }
                break;
            case 3:
                object["zzz" + std::to_string(pick(3))] = randomValue();
                break;
            case 4: {
                const std::size_t depths[] = {10, 127, 129, 100000};
                deep = nestedLists(depths[pick(4)]);
                (pick(2) ? doc["comment"] : node) = "@@deep@@";
                break;
            }
            case 5: {
                const std::size_t depths[] = {20, 60, 5000};
                deep = "[" + childChain(depths[pick(3)]) + "]";
                object["children"] = "@@deep@@";
                break;
            }
            case 6: {
                json& styles = doc["styles"];
                if (!styles.is_object() || styles.empty()) {
                    styles = json::object({{"s", json::object()}});
                }
                std::vector<std::string> names;
                for (auto& [k, v] : styles.items())
                    names.push_back(k);
                std::string a = names[pick(names.size())], b = names[pick(names.size())];
                if (styles[a].is_object()) styles[a]["style"] = json::array({b, b, b, b, b, b});
                if (styles[b].is_object()) styles[b]["style"] = a;
                break;
            }
            default:
                // A name of the scene where a reference or a number should be.
                if (!node.is_structured()) node = "Canvas";
                break;
        }
    }

    void mutateBytes(std::string& text) {
        if (text.empty()) return;
        std::size_t at = pick(text.size());
        switch (pick(3)) {
            case 0:
                text.insert(at, 1, static_cast<char>(0x80 + pick(0x80)));
                break;
            case 1:
                text.resize(at);
                break;
            default:
                text[at] = static_cast<char>(pick(256));
                break;
        }
    }

    std::mt19937_64 rng_;
};

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Empty when the messages are what a player or a maintainer can use; else what is wrong.
std::string judge(const core::SceneError& e, const std::string& file) {
    if (e.faults().empty()) return "refused without a message";
    for (auto& f : e.faults()) {
        if (f.rfind(file + ": ", 0) != 0) return "a message that does not name the file: " + f;
        if (f.find('\n') != std::string::npos) return "a message of many lines: " + f;
        if (f.find("json.exception") != std::string::npos) return "the library's bare text: " + f;
    }
    return {};
}

}  // namespace

int main() {
    const long long iterations = envNumber("STUDYROOM_FUZZ_ITERATIONS", 2000);
    const long long firstSeed = envNumber("STUDYROOM_FUZZ_SEED", 1);
    const std::string dataDir = STUDYROOM_SOURCE_DATA_DIR;

    core::Log log;
    log.setEcho(false);
    core::MemoryStorage storage;
    core::Prefs prefs{storage, log};
    core::LocalGameServices services{storage, log};
    platform::RecordingAudio audio;
    core::FixedDisplay display;
    core::Registry registry;
    game::registerGame(registry);
    core::EngineContext ctx;
    ctx.log = &log;
    ctx.prefs = &prefs;
    ctx.services = &services;
    ctx.audio = &audio;
    ctx.display = &display;
    ctx.registry = &registry;
    ctx.dataDir = dataDir;
    core::Engine engine(std::move(ctx));

    std::vector<std::pair<std::string, json>> scenes;
    for (const auto& e : fs::directory_iterator(dataDir + "/scenes"))
        if (e.path().extension() == ".json")
            scenes.emplace_back("data/scenes/" + e.path().filename().string(),
                                json::parse(readFile(e.path())));
    std::sort(scenes.begin(), scenes.end(), [](auto& a, auto& b) { return a.first < b.first; });
    if (scenes.empty()) {
        std::cerr << "scene fuzz: no scenes in " << dataDir << "/scenes\n";
        return 1;
    }

    long long loaded = 0, refused = 0;
    for (long long i = 0; i < iterations; ++i) {
        const std::uint64_t seed = static_cast<std::uint64_t>(firstSeed + i);
        auto& [file, scene] = scenes[static_cast<std::size_t>(i) % scenes.size()];
        std::string text = Mutator(seed).mutate(scene);
        std::string fault;
        try {
            auto roots = core::SceneLoader(engine).loadText(text, file);
            ++loaded;
        } catch (const core::SceneError& e) {
            ++refused;
            fault = judge(e, file);
        } catch (const std::exception& e) {
            fault = std::string("escaped as another exception: ") + e.what();
        }
        if (!fault.empty()) {
            fs::path keep = fs::temp_directory_path() /
                            ("studyroom-scene-fuzz-" + std::to_string(seed) + ".json");
            std::ofstream(keep, std::ios::binary) << text;
            std::cerr << "scene fuzz: seed " << seed << " (" << file << "): " << fault
                      << "\n  input kept in " << keep.string() << '\n';
            return 1;
        }
    }
    std::cout << "scene fuzz: " << iterations << " inputs from seed " << firstSeed << ": " << loaded
              << " loaded, " << refused << " refused, each with messages naming the file\n";
    // Mutations that never break a scene would show nothing.
    if (refused == 0) {
        std::cerr << "scene fuzz: no input was refused; the mutations do not reach the loader\n";
        return 1;
    }
    return 0;
}
