/*
 * Cuts a script line into tokens and spells tokens back for messages. lexLine goes through the
 * line once from left to right, resolves escapes as it copies quoted text, and throws Malformed at
 * the first thing it cannot read, so a caller gets the whole line's tokens or none. The spell
 * functions go the other way, but not exactly: spacing and comments are lost.
 */
#include "app/driver/lexer.h"

#include "app/driver/malformed.h"
#include "rules/utf8.h"

namespace app {

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

bool isOpChar(char c) {
    return c == '=' || c == '!' || c == '<' || c == '>';
}

// \u{HEX}: one code point by its number, so that a script can type what no editor shows (a
// format character, a lone joiner) and say so plainly.
void appendCodePoint(std::string_view line, std::size_t& i, std::string& out) {
    // On entry i stands just after the u, where the opening brace must be; an index at the line's
    // end is caught by the size test. The brace and six digits put the closing brace at most 7
    // further on.
    const std::size_t close = line.find('}', i);
    if (i >= line.size() || line[i] != '{' || close == std::string_view::npos || close == i + 1 ||
        close - i > 7)
        throw Malformed("\\u is written \\u{HEX} with one to six hexadecimal digits");
    char32_t c = 0;
    for (std::size_t k = i + 1; k < close; ++k) {
        const char h = line[k];
        const int digit = h >= '0' && h <= '9'   ? h - '0'
                          : h >= 'a' && h <= 'f' ? h - 'a' + 10
                          : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                                 : -1;
        if (digit < 0)
            throw Malformed("\\u{" + std::string(line.substr(i + 1, close - i - 1)) +
                            "} is not a hexadecimal number");
        // Six digits reach at most FFFFFF, so this cannot overflow. For 2F it goes 2, then 2 * 16
        // + 15 = 47.
        c = c * 16 + static_cast<char32_t>(digit);
    }
    // D800 to DFFF are surrogates, which stand for no character of their own and have no valid
    // UTF-8 form.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        throw Malformed("\\u{" + std::string(line.substr(i + 1, close - i - 1)) +
                        "} is no Unicode character");
    rules::appendUtf8(out, c);
    // Moves past the closing brace, where lexLine goes on reading the quoted text.
    i = close + 1;
}

}  // namespace

std::vector<Token> lexLine(std::string_view line) {
    std::vector<Token> out;
    std::size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (isSpace(c)) {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            // The token is kept even when its text stays empty, so "" is a real argument. A # in
            // here is plain text, as the comment test runs outside quotes.
            Token t{Token::Kind::Quoted, {}};
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char d = line[i++];
                if (d == '"') {
                    closed = true;
                    break;
                }
                if (d != '\\') {
                    t.text += d;
                    continue;
                }
                // A backslash at the very end leaves closed false and is reported as an unclosed
                // text.
                if (i >= line.size()) break;
                char e = line[i++];
                if (e == '"' || e == '\\')
                    t.text += e;
                else if (e == 'n')
                    t.text += '\n';
                else if (e == 't')
                    t.text += '\t';
                else if (e == 'b')
                    t.text += '\b';
                else if (e == 'u')
                    appendCodePoint(line, i, t.text);
                else
                    throw Malformed(std::string("unknown escape '\\") + e + "' in a quoted text");
            }
            if (!closed) throw Malformed("a quoted text is not closed");
            out.push_back(std::move(t));
        } else if (isOpChar(c)) {
            std::string op(1, c);
            // An operator takes at most one more character, and that must be '='. So >= is one
            // token, while =< becomes = and then <.
            if (i + 1 < line.size() && line[i + 1] == '=') op += '=';
            if (op == "!") throw Malformed("'!' stands only in '!='");
            if (op == "==") throw Malformed("'==' is written '='");
            i += op.size();
            out.push_back({Token::Kind::Op, op});
        } else {
            std::size_t start = i;
            // A word also ends at a quote, a # or an operator, so Counter.count>=2 gives the three
            // tokens Counter.count, >= and 2.
            while (i < line.size() && !isSpace(line[i]) && line[i] != '"' && line[i] != '#' &&
                   !isOpChar(line[i]))
                ++i;
            out.push_back({Token::Kind::Word, std::string(line.substr(start, i - start))});
        }
    }
    return out;
}

std::string spell(const Token& t) {
    if (t.kind != Token::Kind::Quoted) return t.text;
    std::string s = "\"";
    // Puts back the escapes for quotes, backslashes, line breaks and tabs; other characters, a
    // backspace among them, go out as they are.
    for (char c : t.text) {
        if (c == '"' || c == '\\')
            s += '\\', s += c;
        else if (c == '\n')
            s += "\\n";
        else if (c == '\t')
            s += "\\t";
        else
            s += c;
    }
    return s + "\"";
}

std::string spell(const std::vector<Token>& tokens, std::size_t begin, std::size_t end) {
    std::string s;
    // An end past the last token is cut to the token count, so a caller may pass a generous range.
    for (std::size_t i = begin; i < end && i < tokens.size(); ++i) {
        if (!s.empty()) s += ' ';
        s += spell(tokens[i]);
    }
    return s;
}

}  // namespace app
