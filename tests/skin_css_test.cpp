/*
 * Checks that x11::SkinCss turns each built-in skin into a CSS sheet with the right colours and
 * rule order, and refuses bytes that are not a whole skin. Rules reads the produced text: it cuts
 * rules at braces, selectors at commas and declarations at semicolons and first colons, noting
 * each rule's opening-brace offset. Find merges every rule naming one selector exactly, later
 * declarations winning, and keeps the last such offset, so tests compare both values and order.
 * SheetOfSkin chains resources::SkinFile, the conversion and Rules.
 */
#include "platform/x11/skin_css.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "resources/resources.h"

namespace {

// One rule of the sheet: its selectors, split at commas, and its
// declarations by property.
struct Rule {
    std::vector<std::string> selectors;
    std::map<std::string, std::string> declarations;
    // Offset of the rule's opening brace in the sheet text; a larger offset means a later rule.
    size_t position = 0;
};

// Strips only spaces, newlines and tabs at both ends; text made only of those becomes empty.
std::string Trim(const std::string& s) {
    const size_t first = s.find_first_not_of(" \n\t");
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(" \n\t") - first + 1);
}

// Keeps empty pieces and always returns at least one, so "a;;b;" gives a, empty, b, empty.
std::vector<std::string> Split(const std::string& s, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at; (at = s.find(separator, start)) != std::string::npos; start = at + 1)
        parts.push_back(Trim(s.substr(start, at - start)));
    parts.push_back(Trim(s.substr(start)));
    return parts;
}

// A sheet the reader cannot take (an unclosed brace, a declaration without
// a colon) fails the test that reads it.
std::vector<Rule> Rules(const std::string& css) {
    std::vector<Rule> rules;
    size_t at = 0;
    while (true) {
        const size_t open = css.find('{', at);
        if (open == std::string::npos) {
            // Only whitespace may follow the last closing brace.
            EXPECT_EQ(Trim(css.substr(at)), "") << "text after the last rule";
            return rules;
        }
        const size_t close = css.find('}', open);
        if (close == std::string::npos) {
            ADD_FAILURE() << "unclosed rule at " << open;
            return rules;
        }
        Rule rule;
        rule.position = open;
        // Selector text runs from just after the previous rule up to this brace, trimmed per
        // piece.
        rule.selectors = Split(css.substr(at, open - at), ',');
        for (const std::string& declaration : Split(css.substr(open + 1, close - open - 1), ';')) {
            // A trailing semicolon leaves an empty piece, skipped here.
            if (declaration.empty()) continue;
            const size_t colon = declaration.find(':');
            if (colon == std::string::npos) {
                ADD_FAILURE() << "no colon in '" << declaration << "'";
                continue;
            }
            // Split at the first colon only, so a value keeps any later colons; a property
            // repeated within one rule keeps its last value.
            rule.declarations[Trim(declaration.substr(0, colon))] = Trim(declaration.substr(colon + 1));
        }
        rules.push_back(rule);
        at = close + 1;
    }
}

// What the sheet says for one selector: the declarations of every rule that
// names it, later ones overriding, as CSS reads them; position is that of
// the last such rule.
std::optional<Rule> Find(const std::vector<Rule>& rules, const std::string& selector) {
    std::optional<Rule> merged;
    for (const Rule& rule : rules) {
        for (const std::string& s : rule.selectors) {
            // An exact string match: spacing inside a selector, as in "frame > border", must agree
            // with the sheet.
            if (s != selector) continue;
            // Created on the first match, so a selector no rule names gives an empty optional.
            if (!merged) merged = Rule{{selector}, {}, 0};
            for (const auto& [property, value] : rule.declarations) merged->declarations[property] = value;
            merged->position = rule.position;
        }
    }
    return merged;
}

std::vector<Rule> SheetOfSkin(int number) {
    const resources::ByteBlock block = resources::SkinFile(number);
    const std::optional<std::string> css = x11::SkinCss(block.data, block.size);
    // A failed conversion is reported and yields no rules, so the caller's lookups fail too.
    if (!css) {
        ADD_FAILURE() << "skin " << number << " gave no sheet";
        return {};
    }
    return Rules(*css);
}

// One expected declaration: skin number, selector, property and value text, compared exactly.
struct Expected {
    int skin;
    const char* selector;
    const char* property;
    const char* value;
};

// Colours from skinlib/themes/13-teal-lake.theme and 17-aurora.theme.
const Expected kExpected[] = {
    {13, "window.tovrik", "background-color", "#2f6f73"},
    {13, "window.tovrik", "background-image", "none"},
    {13, "window.tovrik button", "background-image", "linear-gradient(to bottom, #fbfdfc, #dcecea)"},
    {13, "window.tovrik button", "border-color", "#1b4c4f"},
    {13, "window.tovrik button", "border-width", "1px"},
    {13, "window.tovrik button", "border-radius", "5px"},
    {13, "window.tovrik button label", "color", "#12393b"},
    {13, "window.tovrik button:hover", "border-color", "#9c8d4d"},
    {13, "window.tovrik button:active", "background-image", "linear-gradient(to bottom, #e3dcba, #f9f1dc)"},
    {13, "window.tovrik button:focus", "border-color", "#f2b84b"},
    {13, "window.tovrik button:focus", "outline-color", "#12393b"},
    {13, "window.tovrik button:disabled", "background-image", "linear-gradient(to bottom, #8bafb1, #7da7a9)"},
    {13, "window.tovrik button:disabled label", "color", "#22575a"},
    {13, "window.tovrik checkbutton check", "background-color", "#ffffff"},
    {13, "window.tovrik checkbutton check", "border-radius", "3px"},
    {13, "window.tovrik checkbutton check", "color", "#12393b"},
    {13, "window.tovrik checkbutton check", "min-width", "11px"},
    {13, "window.tovrik checkbutton label", "color", "#f4faf8"},
    {13, "window.tovrik checkbutton:hover check", "border-color", "#f2b84b"},
    {13, "window.tovrik checkbutton:active check", "background-color", "#fcedd2"},
    {13, "window.tovrik checkbutton:disabled check", "color", "#205457"},
    {13, "window.tovrik checkbutton:disabled label", "color", "#92b4b6"},
    {13, "window.tovrik radiobutton radio", "border-radius", "100%"},
    {13, "window.tovrik radiobutton radio", "color", "#12393b"},
    {13, "window.tovrik radiobutton:active radio", "background-color", "#fcedd2"},
    {13, "window.tovrik frame > border", "background-color", "transparent"},
    {13, "window.tovrik frame > border", "border-color", "#88aeaf"},
    {13, "window.tovrik frame > label", "color", "#f4faf8"},
    {13, "window.tovrik frame:disabled > label", "color", "#92b4b6"},
    {13, "window.tovrik combobox button", "background-image", "linear-gradient(to bottom, #ffffff, #eaf4f2)"},
    {13, "window.tovrik combobox button cellview", "color", "#12393b"},
    {13, "window.tovrik combobox button arrow", "color", "#12393b"},
    {13, "window.tovrik combobox button:checked", "background-color", "#fdf4e4"},
    {13, "window.tovrik combobox button:active", "border-color", "#f2b84b"},
    {13, "window.tovrik combobox button:disabled arrow", "color", "#22575a"},
    {13, "window.tovrik label", "color", "#f4faf8"},
    {13, "window.tovrik label", "background-color", "transparent"},
    {13, "window.tovrik label:disabled", "color", "#92b4b6"},
    {13, "window.popup menu", "background-color", "#ffffff"},
    {13, "window.popup menu menuitem:hover", "background-color", "#f2b84b"},
    {13, "window.popup menu menuitem:hover label", "color", "#1a1a1a"},
    {17, "window.tovrik", "background-image", "linear-gradient(to right, #1d4e5f, #3b2a63)"},
};

TEST(SkinCss, PartsAndStatesTakeTheSkinsColours) {
    std::map<int, std::vector<Rule>> sheets;
    for (const Expected& e : kExpected) {
        // Each skin in the table is converted once and cached. A missing rule or property stops
        // the test; a wrong value is reported and the loop goes on.
        if (!sheets.count(e.skin)) sheets[e.skin] = SheetOfSkin(e.skin);
        const std::optional<Rule> rule = Find(sheets[e.skin], e.selector);
        ASSERT_TRUE(rule) << "skin " << e.skin << ": no rule for " << e.selector;
        const auto value = rule->declarations.find(e.property);
        ASSERT_NE(value, rule->declarations.end()) << e.selector << " has no " << e.property;
        EXPECT_EQ(value->second, e.value) << "skin " << e.skin << ": " << e.selector << " " << e.property;
    }
}

// CSS lets the later of two equally specific rules win: a disabled button
// under the pointer must look disabled, a pressed one pressed, as the skin
// library decides. Every state rule names every property of the part, so a
// rule of another part that also matches cannot leave half of its look.
TEST(SkinCss, EverySkinConvertsWithStatesInTheSkinLibrarysPrecedence) {
    // The %s marks where a state goes, so "" gives the plain part and ":hover" gives
    // "window.tovrik checkbutton:hover check".
    const char* boxes[] = {"window.tovrik button%s", "window.tovrik checkbutton%s check",
                           "window.tovrik radiobutton%s radio", "window.tovrik frame%s > border",
                           "window.tovrik combobox button%s", "window.tovrik label%s"};
    // The order the state rules must follow in the sheet, each ending after the one before.
    const char* states[] = {"", ":focus", ":hover", ":active", ":disabled"};
    // Skins 1 to 33, the numbers that have skin data.
    for (int number = 1; number <= 33; ++number) {
        const std::vector<Rule> rules = SheetOfSkin(number);
        for (const char* box : boxes) {
            // Starts at 0, so even the plain state's last rule must lie past the first offset.
            size_t previous = 0;
            for (const char* state : states) {
                std::string selector = box;
                selector.replace(selector.find("%s"), 2, state);
                const std::optional<Rule> rule = Find(rules, selector);
                ASSERT_TRUE(rule) << "skin " << number << ": no rule for " << selector;
                EXPECT_GT(rule->position, previous) << "skin " << number << ": " << selector << " comes too early";
                previous = rule->position;
                // Each merged state rule must name all eight properties itself.
                for (const char* property : {"background-color", "background-image", "border-style", "border-width",
                                             "border-color", "border-radius", "color", "outline-color"})
                    EXPECT_TRUE(rule->declarations.count(property)) << selector << " leaves out " << property;
            }
        }
    }
}

TEST(SkinCss, RefusesBytesThatAreNotASkin) {
    const resources::ByteBlock block = resources::SkinFile(13);
    std::vector<uint8_t> bytes(block.data, block.data + block.size);
    // The unchanged copy is accepted last, so each refusal comes from its single change. The
    // changes are a null pointer, one byte fewer, the last byte's low bit flipped, and CSS text
    // whose terminating zero sizeof includes.
    EXPECT_FALSE(x11::SkinCss(nullptr, 0));
    EXPECT_FALSE(x11::SkinCss(bytes.data(), bytes.size() - 1)) << "one byte short";
    std::vector<uint8_t> changed = bytes;
    changed.back() ^= 0x01;
    EXPECT_FALSE(x11::SkinCss(changed.data(), changed.size())) << "one bit changed";
    const uint8_t text[] = "window { background: red; }";
    EXPECT_FALSE(x11::SkinCss(text, sizeof text));
    EXPECT_TRUE(x11::SkinCss(bytes.data(), bytes.size()));
}

}  // namespace
