// studyroom-server: the online game service. See docs/service.md.
#include <signal.h>

#include <atomic>
#include <ctime>
#include <iostream>
#include <thread>

#include "server/admin.h"
#include "server/api.h"
#include "server/api_error.h"
#include "server/catalogue_names.h"
#include "server/http_service.h"
#include "server/server_options.h"
#include "server/store_opener.h"

namespace {

// Waits for SIGTERM or SIGINT (blocked in every thread, so only this one takes them) and asks
// the service to stop; the service then finishes the requests under way.
void watchSignals(server::HttpService& service, const std::atomic<bool>& done) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    timespec tick{0, 200 * 1000 * 1000};
    while (!done.load()) {
        if (sigtimedwait(&set, nullptr, &tick) > 0) {
            // A signal just after start comes before the listening loop runs, where a stop
            // would be lost and the program would never end.
            timespec wait{0, 10 * 1000 * 1000};
            while (!service.running() && !done.load())
                nanosleep(&wait, nullptr);
            service.stop();
            return;
        }
    }
}

int serve(const server::ServerOptions& options) {
    std::unique_ptr<server::Store> store;
    try {
        store = server::openStore(options.dataDir, options.storeUri);
    } catch (const server::StoreError& e) {
        std::cerr << "studyroom-server: " << e.what() << std::endl;
        return 1;
    }
    std::optional<server::ServiceCatalogue> catalogue;
    try {
        catalogue = server::ServiceCatalogue::load(options.gameDataDir);
    } catch (const std::exception& e) {
        std::cerr << "studyroom-server: " << e.what() << std::endl;
        return 1;
    }
    // The game's rules check submitted days: a broken stage table stops the start, not a check.
    std::optional<server::Api> api;
    try {
        api.emplace(*store, std::move(*catalogue), options);
    } catch (const std::exception& e) {
        std::cerr << "studyroom-server: " << e.what() << std::endl;
        return 1;
    }
    std::unique_ptr<server::HttpService> service;
    try {
        service = std::make_unique<server::HttpService>(*api, options);
    } catch (const std::exception& e) {
        std::cerr << "studyroom-server: cannot serve the page's folder " << options.siteDir << ": "
                  << e.what() << std::endl;
        return 1;
    }
    int port = service->bind();
    if (port < 0) {
        std::cerr << "studyroom-server: cannot listen on " << options.host << ":" << options.port
                  << std::endl;
        return 1;
    }
    std::cout << "listening on " << options.host << ":" << port << std::endl;
    std::atomic<bool> done{false};
    std::thread watcher(watchSignals, std::ref(*service), std::cref(done));
    service->run();
    done = true;
    watcher.join();
    std::cerr << "studyroom-server: stopped" << std::endl;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Blocked before any thread starts, so every thread inherits the mask.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    signal(SIGPIPE, SIG_IGN);

    std::vector<std::string> args(argv + 1, argv + argc);
    server::CommandLine line = server::parseCommandLine(args);
    if (line.help) {
        std::cout << server::kUsage;
        return 0;
    }
    if (!line.error.empty()) {
        std::cerr << "studyroom-server: " << line.error << "\n" << server::kUsage;
        return 2;
    }
    if (line.admin) return server::runAdmin(*line.admin, std::cout, std::cerr);
    return serve(*line.serve);
}
