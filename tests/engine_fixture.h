#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/engine.h"
#include "core/log.h"
#include "core/memory_storage.h"
#include "core/prefs.h"
#include "core/registry.h"
#include "core/scene_library.h"
#include "platform/headless/recording_audio.h"
#include "services/game_services.h"

namespace testing_support {

// A bare engine with in-memory services and a scratch data folder for scene files.
struct EngineFixture {
    explicit EngineFixture(std::function<void(core::Registry&)> registerTypes = {}) {
        static int counter = 0;
        dataDir =
            (std::filesystem::temp_directory_path() /
             ("studyroom-engine-" + std::to_string(::getpid()) + "-" + std::to_string(++counter)))
                .string();
        std::filesystem::create_directories(dataDir + "/scenes");
        std::filesystem::create_directories(dataDir + "/sprites");
        std::filesystem::create_directories(dataDir + "/sounds");
        log.setEcho(false);
        if (registerTypes) registerTypes(registry);
        makeEngine(nullptr);
    }
    // The engine made again with the folder's scenes read ahead, once, as a program that makes
    // many sessions reads them: call it once the scene files are written.
    void readScenesAhead() { makeEngine(core::SceneLibrary::read(dataDir)); }
    void makeEngine(std::shared_ptr<const core::SceneLibrary> scenes) {
        engine.reset();
        core::EngineContext ctx;
        ctx.log = &log;
        ctx.prefs = &prefs;
        ctx.services = &services;
        ctx.audio = &audio;
        ctx.display = &display;
        ctx.registry = &registry;
        ctx.dataDir = dataDir;
        ctx.seed = 42;
        ctx.scenes = std::move(scenes);
        engine = std::make_unique<core::Engine>(std::move(ctx));
    }
    ~EngineFixture() {
        engine.reset();
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }

    void writeScene(const std::string& name, const std::string& json) {
        std::ofstream(dataDir + "/scenes/" + name + ".json") << json;
    }
    void writeFile(const std::string& rel, const std::string& text) {
        std::ofstream(dataDir + "/" + rel) << text;
    }
    void step(double dt = 1.0 / 60.0) { engine->step(dt); }

    std::string dataDir;
    core::Log log;
    core::MemoryStorage storage;
    core::Prefs prefs{storage, log};
    core::LocalGameServices services{storage, log};
    platform::RecordingAudio audio;
    core::FixedDisplay display;
    core::Registry registry;
    std::unique_ptr<core::Engine> engine;
};

}  // namespace testing_support
