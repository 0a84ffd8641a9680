/*
 * Carries requests through the browser's fetch in Emscripten builds. send() files the callback
 * under a new id and starts a fetch whose answer lands in Module.serviceAnswers under that id.
 * poll() checks each waiting id, copies a finished answer out, and runs the callbacks last. The
 * retry, length and take functions index the table without a check, so they may be called only
 * once the status is no longer -1, and take must come last because it deletes the entry.
 */
#ifdef __EMSCRIPTEN__

// The page's way to the service: the browser's fetch. A request is handed to the page's script
// and returns at once; the answer waits in the script until poll(), on a later frame, takes it.
#include <emscripten.h>

#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "services/service_http.h"
#include "services/service_url.h"

// clang-format off
EM_JS(void, service_fetch, (int id, const char* method, const char* url, const char* body,
                            const char* token), {
    var answers = Module.serviceAnswers = Module.serviceAnswers || {};
    var headers = {};
    var t = UTF8ToString(token);
    var b = UTF8ToString(body);
    if (t) headers['Authorization'] = 'Bearer ' + t;
    if (b) headers['Content-Type'] = 'application/json';
    if (typeof fetch !== 'function') {
        // Status 0 means no HTTP answer was had; poll() then moves this text to the answer's error
        // instead of its body.
        answers[id] = { status: 0, body: 'this build has no fetch', retryAfter: 0 };
        return;
    }
    var init = { method: UTF8ToString(method), headers: headers };
    if (b) init.body = b;
    fetch(UTF8ToString(url), init).then(function (r) {
        return r.text().then(function (text) {
            // Stored only when the whole body has been read, so a failure midway ends in the
            // catch. A missing Retry-After, or one that is not a number, becomes 0.
            answers[id] = { status: r.status, body: text,
                            retryAfter: Number(r.headers.get('Retry-After')) || 0 };
        });
    }).catch(function (e) {
        answers[id] = { status: 0, body: String(e), retryAfter: 0 };
    });
});
// -1 while the answer has not come.
EM_JS(int, service_answer_status, (int id), {
    var a = (Module.serviceAnswers || {})[id];
    return a === undefined ? -1 : a.status;
});
EM_JS(double, service_answer_retry, (int id), { return Module.serviceAnswers[id].retryAfter; });
EM_JS(int, service_answer_length, (int id), {
    return lengthBytesUTF8(Module.serviceAnswers[id].body);
});
EM_JS(void, service_answer_take, (int id, char* out, int size), {
    stringToUTF8(Module.serviceAnswers[id].body, out, size);
    delete Module.serviceAnswers[id];
});
// clang-format on

namespace services {

namespace {

class FetchHttp : public ServiceHttp {
  public:
    explicit FetchHttp(ServiceUrl url) : base_(url.origin() + url.prefix) {}

    void send(ServiceRequest r, Done done) override {
        const int id = next_++;
        waiting_.emplace(id, std::move(done));
        service_fetch(id, r.method.c_str(), (base_ + r.path).c_str(), r.body.c_str(),
                      r.token.c_str());
    }

    void poll() override {
        // Callbacks wait until the walk is over: by then answered requests have left waiting_, so
        // a callback may call send() without changing the map during the walk.
        std::vector<std::pair<Done, ServiceAnswer>> ready;
        for (auto it = waiting_.begin(); it != waiting_.end();) {
            const int status = service_answer_status(it->first);
            if (status < 0) {
                ++it;
                continue;
            }
            ServiceAnswer a;
            a.status = status;
            a.retryAfter = service_answer_retry(it->first);
            // One byte more than the text, for the zero stringToUTF8 writes at the end: a 5-byte
            // body gets 6 bytes, and pop_back() drops the last.
            std::string body(static_cast<std::size_t>(service_answer_length(it->first)) + 1, '\0');
            service_answer_take(it->first, body.data(), static_cast<int>(body.size()));
            body.pop_back();
            (status == 0 ? a.error : a.body) = std::move(body);
            ready.emplace_back(std::move(it->second), std::move(a));
            it = waiting_.erase(it);
        }
        for (auto& [done, answer] : ready)
            if (done) done(std::move(answer));
    }

    int inFlight() const override { return static_cast<int>(waiting_.size()); }

  private:
    std::string base_;
    int next_ = 1;
    std::map<int, Done> waiting_;
};

}  // namespace

std::unique_ptr<ServiceHttp> openServiceHttp(const std::string& baseUrl) {
    std::string why;
    auto url = parseServiceUrl(baseUrl, why);
    if (!url) throw std::invalid_argument(why);
    return std::make_unique<FetchHttp>(*url);
}

}  // namespace services

#endif
