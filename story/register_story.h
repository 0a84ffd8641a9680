#pragma once

namespace core {
class Registry;
}

namespace story {

// The story's and the tutorial's types.
void registerStory(core::Registry& registry);

}  // namespace story
