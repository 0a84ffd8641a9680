#pragma once

#include <memory>
#include <vector>

#include "app/driver/commands.h"

namespace app {

// Each reads the tokens of one line whose first token names its command. Throws Malformed.
using CommandParser = std::unique_ptr<Command> (*)(const std::vector<Token>&, const ScriptContext&);

// The clock: load, frames, wait, until.
std::unique_ptr<Command> parseLoad(const std::vector<Token>& t, const ScriptContext& ctx);
std::unique_ptr<Command> parseFrames(const std::vector<Token>& t, const ScriptContext& ctx);
std::unique_ptr<Command> parseWait(const std::vector<Token>& t, const ScriptContext& ctx);
std::unique_ptr<Command> parseUntil(const std::vector<Token>& t, const ScriptContext& ctx);

// Input: click, touch, key, on, off.
std::unique_ptr<Command> parseClick(const std::vector<Token>& t, const ScriptContext& ctx);
std::unique_ptr<Command> parseTouch(const std::vector<Token>& t, const ScriptContext& ctx);
std::unique_ptr<Command> parseKey(const std::vector<Token>& t, const ScriptContext& ctx);
std::unique_ptr<Command> parseType(const std::vector<Token>& t, const ScriptContext& ctx);
std::unique_ptr<Command> parseSettle(const std::vector<Token>& t, const ScriptContext& ctx);
std::unique_ptr<Command> parseOn(const std::vector<Token>& t, const ScriptContext& ctx);
std::unique_ptr<Command> parseOff(const std::vector<Token>& t, const ScriptContext& ctx);

// State: set, pref set, expect, print, dump, screenshot.
std::unique_ptr<Command> parseSet(const std::vector<Token>& t, const ScriptContext& ctx);
std::unique_ptr<Command> parsePref(const std::vector<Token>& t, const ScriptContext& ctx);
std::unique_ptr<Command> parseExpect(const std::vector<Token>& t, const ScriptContext& ctx);
std::unique_ptr<Command> parsePrint(const std::vector<Token>& t, const ScriptContext& ctx);
std::unique_ptr<Command> parseDump(const std::vector<Token>& t, const ScriptContext& ctx);
std::unique_ptr<Command> parseScreenshot(const std::vector<Token>& t, const ScriptContext& ctx);

// "load takes one scene name: load SCENE" unless the line has exactly n tokens.
void expectCount(const std::vector<Token>& t, std::size_t n, const char* shape);

}  // namespace app
