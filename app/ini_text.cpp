/*
 * Reads and rewrites one key=value item of INI text held as bytes. Both entry points split the
 * text into lines with byte offsets, then Locate walks them once to find the first section whose
 * name matches and, inside it, the first matching key line and the line after the section's last
 * non-blank line. FindIniValue cuts the value out of the key line. SetIniValue splices a new item
 * line into the original string at those offsets, so every other byte, line break style included,
 * is kept.
 */
#include "app/ini_text.h"

#include <vector>

namespace app {
namespace {

// Offsets into the original text, so that one line can be replaced without rebuilding the rest.
struct Line {
    size_t begin, end;  // the line's bytes, without its line break
    size_t next;        // start of the following line
};

// Splits at LF and drops one CR before it; empty text gives no lines, and a final line break adds
// no empty line. Example: "a\r\nb" gives {0,1,3} and {3,4,4}.
std::vector<Line> SplitLines(const std::string& text) {
    std::vector<Line> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        size_t end = nl == std::string::npos ? text.size() : nl;
        size_t next = nl == std::string::npos ? text.size() : nl + 1;
        if (end > pos && text[end - 1] == '\r') --end;
        lines.push_back({pos, end, next});
        pos = next;
    }
    return lines;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// Folds only A to Z; every other byte, such as those of a code page 936 key, must match exactly.
bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// "[name]" -> name; nullopt for any other line.
std::optional<std::string> SectionName(const std::string& line) {
    std::string t = Trim(line);
    if (t.size() < 2 || t.front() != '[') return std::nullopt;
    size_t close = t.rfind(']');
    if (close == 0 || close == std::string::npos) return std::nullopt;
    return Trim(t.substr(1, close - 1));
}

// The key of a "key=value" line; nullopt for comments and other lines.
std::optional<std::string> KeyName(const std::string& line, size_t* equals) {
    std::string t = Trim(line);
    if (t.empty() || t[0] == ';') return std::nullopt;
    // The equals sign is sought in the untrimmed line, so *equals is an offset into the line as
    // given; a line without one is no item.
    size_t eq = line.find('=');
    if (eq == std::string::npos) return std::nullopt;
    *equals = eq;
    return Trim(line.substr(0, eq));
}

struct Location {
    bool section_found = false;
    size_t section_end_line = 0;  // index of the line after the section's last non-blank line
    std::optional<size_t> key_line;
};

Location Locate(const std::string& text, const std::vector<Line>& lines, const std::string& section,
                const std::string& key) {
    Location loc;
    bool inside = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string line = text.substr(lines[i].begin, lines[i].end - lines[i].begin);
        if (auto name = SectionName(line)) {
            // A later section with the same name is never searched: the first one decides.
            if (inside) break;  // the section ended
            inside = SameName(*name, section);
            if (inside) loc.section_found = true, loc.section_end_line = i + 1;
            continue;
        }
        if (!inside) continue;
        // Blank lines after the last item do not move the end, so an added item sits right after
        // that item and not after trailing blank lines.
        if (!Trim(line).empty()) loc.section_end_line = i + 1;
        size_t eq = 0;
        auto name = KeyName(line, &eq);
        // Only the first matching key counts, for reading and writing alike.
        if (name && !loc.key_line && SameName(*name, key)) loc.key_line = i;
    }
    return loc;
}

}  // namespace

std::optional<std::string> FindIniValue(const std::string& text, const std::string& section, const std::string& key) {
    if (text.find('\0') != std::string::npos) return std::nullopt;  // not a text file
    auto lines = SplitLines(text);
    Location loc = Locate(text, lines, section, key);
    if (!loc.key_line) return std::nullopt;
    const Line& l = lines[*loc.key_line];
    std::string line = text.substr(l.begin, l.end - l.begin);
    // Everything after the first '=' is the value, so a value may itself contain '='.
    std::string value = Trim(line.substr(line.find('=') + 1));
    if (value.size() >= 2 && value.front() == value.back() && (value.front() == '"' || value.front() == '\''))
        value = value.substr(1, value.size() - 2);
    if (value.size() > kMaxIniValueBytes) return std::nullopt;
    return value;
}

std::string SetIniValue(const std::string& text, const std::string& section, const std::string& key,
                        const std::string& value) {
    auto lines = SplitLines(text);
    Location loc = Locate(text, lines, section, key);
    std::string item = key + "=" + value;
    if (loc.key_line) {
        const Line& l = lines[*loc.key_line];
        return text.substr(0, l.begin) + item + text.substr(l.end);
    }
    if (loc.section_found) {
        // Example: "[GIF]\r\na=1\r\n\r\n[X]" has the lines [GIF], a=1, an empty one and [X];
        // section_end_line is 2, so the item goes in at the empty line's start, just after
        // "a=1\r\n". When the section runs to the end, it goes at text.size().
        size_t at = loc.section_end_line < lines.size() ? lines[loc.section_end_line].begin : text.size();
        std::string head = text.substr(0, at);
        // A last line without a break gets CRLF first, so that the item starts a line of its own.
        if (!head.empty() && head.back() != '\n') head += "\r\n";
        return head + item + "\r\n" + text.substr(at);
    }
    std::string out = text;
    if (!out.empty() && out.back() != '\n') out += "\r\n";
    // No such section: a new one is appended at the end.
    return out + "[" + section + "]\r\n" + item + "\r\n";
}

}  // namespace app
