// The service's way for a build without a network client (STUDYROOM_NETWORK=OFF: the clang
// and libc++ check, which cannot link the system's HTTP library): every request is answered at
// the next poll() as unreachable, so the game plays on with the device's own service, as it
// would with the network down.
#include <stdexcept>
#include <utility>
#include <vector>

#include "services/service_http.h"
#include "services/service_url.h"

namespace services {

namespace {

class NoNetwork : public ServiceHttp {
  public:
    void send(ServiceRequest, Done done) override { waiting_.push_back(std::move(done)); }
    void poll() override {
        std::vector<Done> now = std::move(waiting_);
        waiting_.clear();
        for (Done& d : now) {
            ServiceAnswer a;
            a.error = "this build has no network";
            d(std::move(a));
        }
    }
    int inFlight() const override { return static_cast<int>(waiting_.size()); }

  private:
    std::vector<Done> waiting_;
};

}  // namespace

std::unique_ptr<ServiceHttp> openServiceHttp(const std::string& baseUrl) {
    std::string why;
    if (!parseServiceUrl(baseUrl, why)) throw std::invalid_argument(why);
    return std::make_unique<NoNetwork>();
}

}  // namespace services
