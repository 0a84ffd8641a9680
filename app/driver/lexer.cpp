#include "app/driver/lexer.h"

#include "app/driver/malformed.h"

namespace app {

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

bool isOpChar(char c) {
    return c == '=' || c == '!' || c == '<' || c == '>';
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
                if (i >= line.size()) break;
                char e = line[i++];
                if (e == '"' || e == '\\')
                    t.text += e;
                else if (e == 'n')
                    t.text += '\n';
                else if (e == 't')
                    t.text += '\t';
                else
                    throw Malformed(std::string("unknown escape '\\") + e + "' in a quoted text");
            }
            if (!closed) throw Malformed("a quoted text is not closed");
            out.push_back(std::move(t));
        } else if (isOpChar(c)) {
            std::string op(1, c);
            if (i + 1 < line.size() && line[i + 1] == '=') op += '=';
            if (op == "!") throw Malformed("'!' stands only in '!='");
            if (op == "==") throw Malformed("'==' is written '='");
            i += op.size();
            out.push_back({Token::Kind::Op, op});
        } else {
            std::size_t start = i;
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
    for (std::size_t i = begin; i < end && i < tokens.size(); ++i) {
        if (!s.empty()) s += ' ';
        s += spell(tokens[i]);
    }
    return s;
}

}  // namespace app
