/*
 * Picks the parser for a line by its first token and holds the token count check that the parsers
 * share. An empty line gives nullptr, and a first token that matches no table entry throws
 * Malformed.
 */
#include "app/driver/commands.h"

#include <string_view>

#include "app/driver/command_parsers.h"
#include "app/driver/malformed.h"

namespace app {

// The count n includes the command word, so "load SCENE" has 2.
void expectCount(const std::vector<Token>& t, std::size_t n, const char* shape) {
    if (t.size() != n) throw Malformed(std::string("expected ") + shape);
}

std::unique_ptr<Command> parseCommand(const std::vector<Token>& tokens, const ScriptContext& ctx) {
    if (tokens.empty()) return nullptr;
    struct Entry {
        std::string_view name;
        CommandParser parse;
    };
    static constexpr Entry kCommands[] = {
        {"load", parseLoad},   {"frames", parseFrames}, {"wait", parseWait},
        {"until", parseUntil}, {"click", parseClick},   {"touch", parseTouch},
        {"key", parseKey},     {"on", parseOn},         {"off", parseOff},
        {"set", parseSet},     {"pref", parsePref},     {"expect", parseExpect},
        {"print", parsePrint}, {"dump", parseDump},     {"screenshot", parseScreenshot},
        {"type", parseType},   {"settle", parseSettle},
    };
    const Token& head = tokens.front();
    // Only a bare word can name a command; a quoted text or an operator skips the table and ends
    // in the throw below.
    if (head.kind == Token::Kind::Word)
        for (auto& e : kCommands)
            if (e.name == head.text) return e.parse(tokens, ctx);
    throw Malformed("unknown command " +
                    (head.kind == Token::Kind::Word ? "'" + head.text + "'" : spell(head)));
}

}  // namespace app
