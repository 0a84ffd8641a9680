#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace app {

struct Token {
    enum class Kind { Word, Quoted, Op };
    Kind kind = Kind::Word;
    std::string text;  // a quoted token without its quotes, escapes resolved

    bool isWord(std::string_view w) const { return kind == Kind::Word && text == w; }
    bool isOp() const { return kind == Kind::Op; }
};

// Splits one script line into words, "quoted texts" and the comparison operators
// = != < <= > >= (which need no spaces around them). A # outside quotes ends the line. Quoted
// texts know the escapes \" \\ \n \t \b (a backspace, for the name prompt) and \u{HEX}.
// Throws Malformed for an unterminated quote, an unknown escape or a stray '!'.
std::vector<Token> lexLine(std::string_view line);

// How a token reads back in a message: quoted texts in quotes.
std::string spell(const Token& t);
std::string spell(const std::vector<Token>& tokens, std::size_t begin, std::size_t end);

}  // namespace app
