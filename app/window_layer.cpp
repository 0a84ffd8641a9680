#include "app/window_layer.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace app {

namespace {

std::string modulePath() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return (ec ? std::filesystem::path(".") : exe.parent_path()) / "studyroom_window.so";
}

}  // namespace

const WindowLayer* WindowModule::get(std::string& why) {
    if (!tried_) {
        tried_ = true;
        std::string path = modulePath();
        if (void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
            auto entry = reinterpret_cast<WindowLayerEntry>(dlsym(handle, kWindowLayerEntry));
            if (entry) layer_ = entry();
            if (!layer_) failure_ = path + ": no window layer in it";
        } else {
            const char* e = dlerror();
            failure_ = e ? e : path + ": cannot be loaded";
        }
    }
    if (!layer_) why = failure_;
    return layer_;
}

}  // namespace app
