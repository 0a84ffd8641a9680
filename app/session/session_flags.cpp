#include "app/session/session_flags.h"

namespace app {

SessionOptions sessionOptionsOf(const Options& o) {
    SessionOptions s;
    s.saveDir = o.dataDir;
    if (s.saveDir.empty()) s.noSaveDir = "no save folder is known (HOME is not set)";
    s.seed = o.seed;
    s.language = o.language;
    s.step = o.step;
    s.screenWidth = o.screenWidth;
    s.screenHeight = o.screenHeight;
    s.stage = o.stage;
    return s;
}

}  // namespace app
