#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace core {

// Packaged text resources by name from the data folder ("scenario" -> data/scenario.csv).
// A resource stays loaded while something holds it and is released when nothing does.
class Resources {
  public:
    explicit Resources(std::string dataDir) : dataDir_(std::move(dataDir)) {}

    // nullptr when no file of that name exists.
    std::shared_ptr<const std::string> text(std::string_view name);
    // Drops cache entries that nothing refers to any more.
    void releaseUnused();
    bool loaded(std::string_view name) const;
    const std::string& dataDir() const { return dataDir_; }

  private:
    std::string dataDir_;
    std::map<std::string, std::weak_ptr<const std::string>, std::less<>> cache_;
};

}  // namespace core
