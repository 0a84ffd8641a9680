#include "story/csv_reader.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "core/resources.h"

namespace story {

namespace {

bool isBlank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

void replaceAll(std::string& s, std::string_view from, std::string_view to) {
    std::string out;
    out.reserve(s.size());
    std::size_t at = 0;
    for (std::size_t hit; (hit = s.find(from, at)) != std::string::npos; at = hit + from.size()) {
        out.append(s, at, hit - at);
        out.append(to);
    }
    out.append(s, at, std::string::npos);
    s = std::move(out);
}

}  // namespace

std::optional<std::int32_t> parseInt32(std::string_view text) {
    std::string_view s = trimBlanks(text);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return std::nullopt;
    std::int64_t v = 0;
    for (char c : s) {
        if (!isDigit(c)) return std::nullopt;
        v = v * 10 + (c - '0');
        if (v > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) return std::nullopt;
    }
    if (negative) v = -v;
    if (v < std::numeric_limits<std::int32_t>::min() ||
        v > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(v);
}

std::optional<float> parseReal(std::string_view text) {
    std::string_view s = trimBlanks(text);
    std::string plain;  // sign, digits, point and exponent, without the group commas
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) plain += s[i++];
    bool digits = false;
    // Whole part: commas group digits, but only once a digit has come.
    for (; i < s.size() && (isDigit(s[i]) || (s[i] == ',' && digits)); ++i)
        if (s[i] != ',') plain += s[i], digits = true;
    if (i < s.size() && s[i] == '.') {
        plain += s[i++];
        for (; i < s.size() && isDigit(s[i]); ++i)
            plain += s[i], digits = true;
    }
    if (!digits) return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        plain += 'e';
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) plain += s[i++];
        bool expDigits = false;
        for (; i < s.size() && isDigit(s[i]); ++i)
            plain += s[i], expDigits = true;
        if (!expDigits) return std::nullopt;
    }
    if (i != s.size()) return std::nullopt;
    // strtof takes the C locale's point, which is the only one the table is written in.
    errno = 0;
    char* end = nullptr;
    float v = std::strtof(plain.c_str(), &end);
    if (end != plain.c_str() + plain.size() || std::isinf(v)) return std::nullopt;
    return v;
}

std::vector<std::string_view> CSVReader::lines(std::string_view text) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        text.remove_prefix(kByteOrderMark.size());
    std::vector<std::string_view> out;
    // One allocation, not a doubling per million lines.
    out.reserve(1 + static_cast<std::size_t>(std::count_if(
                        text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; })));
    std::size_t from = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\n' && c != '\r') continue;
        out.push_back(text.substr(from, i - from));
        // "\r\n" and "\n\r" are one break each.
        if (i + 1 < text.size() && (text[i + 1] == '\n' || text[i + 1] == '\r') && text[i + 1] != c)
            ++i;
        from = i + 1;
    }
    out.push_back(text.substr(from));
    return out;
}

std::vector<std::string> CSVReader::cells(std::string_view line) {
    std::size_t quotesAfter = static_cast<std::size_t>(std::count(line.begin(), line.end(), '"'));
    std::vector<std::string> out;
    std::size_t from = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') {
            --quotesAfter;
        } else if (line[i] == ',' && quotesAfter % 2 == 0) {
            out.emplace_back(line.substr(from, i - from));
            from = i + 1;
        }
    }
    out.emplace_back(line.substr(from));
    return out;
}

CsvValue CSVReader::convert(std::string cell) {
    std::size_t first = cell.find_first_not_of(TRIM_CHARS);
    if (first == std::string::npos) {
        cell.clear();
    } else {
        cell.erase(cell.find_last_not_of(TRIM_CHARS) + 1);
        cell.erase(0, first);
    }
    replaceAll(cell, "\\", "");
    replaceAll(cell, "<br>", "\n");
    replaceAll(cell, "<c>", ",");
    if (auto i = parseInt32(cell)) return *i;
    if (auto r = parseReal(cell)) return *r;
    return cell;
}

std::vector<NumberedRow> CSVReader::parse(std::string_view text) {
    std::vector<NumberedRow> rows;
    const std::vector<std::string_view> all = lines(text);
    if (all.size() < 2) return rows;
    // Column names stand exactly as written, quotes and all.
    const std::vector<std::string> header = cells(all[0]);
    for (std::size_t n = 1; n < all.size(); ++n) {
        if (all[n].empty()) continue;
        std::vector<std::string> cells = CSVReader::cells(all[n]);
        if (cells[0].empty()) continue;
        NumberedRow out;
        out.line = static_cast<int>(n) + 1;
        for (std::size_t i = 0; i < header.size() && i < cells.size(); ++i)
            out.row[header[i]] = convert(std::move(cells[i]));
        rows.push_back(std::move(out));
    }
    return rows;
}

std::vector<CsvRow> CSVReader::Read(core::Resources& resources, std::string_view name) {
    std::vector<CsvRow> rows;
    auto text = resources.text(name);
    if (!text) return rows;
    for (NumberedRow& r : parse(*text))
        rows.push_back(std::move(r.row));
    return rows;
}

}  // namespace story
