#pragma once

#include <optional>
#include <string>

namespace platform::web {

// The page's side of replays: the day that `?replay=URL` fetched before the game started, a
// refusal said in the page, and each day `?record` offers as a download.

// The text page.js fetched for ?replay=URL (once; nullopt after, or when there was none).
std::optional<std::string> takeFetchedReplay();
// Shown in the page, over the game's bottom edge, in the page's language.
void sayInPage(const std::string& korean, const std::string& english);
// A "Save replay" link in the page for a day just recorded: a download of exactly `text`.
void offerReplayDownload(const std::string& name, const std::string& text);

}  // namespace platform::web
