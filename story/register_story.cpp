/*
 * Passes one registry through the story and tutorial components, each of which adds its own type,
 * fields and methods to it.
 */
#include "story/register_story.h"
#include "core/registry.h"
#include "story/dialogue.h"
#include "story/skip.h"
#include "story/tutorial.h"
#include "story/tutorial_local.h"

namespace story {

void registerStory(core::Registry& registry) {
    dialogue::describe(registry);
    Skip::describe(registry);
    goout::describe(registry);
    Tutorial::describe(registry);
    TutorialLocal::describe(registry);
}

}  // namespace story
