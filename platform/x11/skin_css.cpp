// The skin as a GTK 3 style sheet. Each part of the skin maps to the GTK
// nodes that draw the same thing the Windows painters draw (skinlib/*_skin.cpp):
//
//   window       window.tovrik                 face (gradient or flat)
//   button       button                        face, border, radius; label text
//   check box    checkbutton > check           box face and border; mark = icon colour
//   radio button radiobutton > radio           as the check box, always round
//   group box    frame > border, frame > label face and line; caption text
//   drop-down    combobox button               face, border; cellview text, arrow = mark
//   label        label                         text (and face, if the skin fills it)
//   list         window.popup menu             the opened list of the drop-down
//
// Every state rule carries every property, so that whichever rule wins by
// specificity (button:hover also matches the drop-down's inner button) draws
// the state completely. Rules of the same specificity are written in the
// order of the skin library's precedence, lowest first: normal, focused,
// hot, pressed, disabled; in CSS the later rule wins.
//
// The sheet is meant for GTK_STYLE_PROVIDER_PRIORITY_APPLICATION: it then
// overrides every property it names in the theme, whatever the theme's
// selectors (the theme's :backdrop and :checked looks included).
#include "platform/x11/skin_css.h"

#include <cstdio>
#include <cstring>

#include "skinlib/skin_format.h"

namespace x11 {
namespace {

using skinfile::Part;
using skinfile::State;
using skinfile::Style;

// The nodes of one part. "%s" is where the state's pseudo-class goes: on the
// widget's own node, so that a check box's box follows the whole unit's
// pointer hover as on Windows.
struct PartNodes {
    Part part;
    const char* box;   // face, border, radius, focus ring
    const char* text;  // text colour; nullptr: the box node's own colour
    const char* mark;  // icon colour (check, dot, arrow); nullptr: none
    bool indicator;    // the 13-pixel box of a check box or radio button
    bool round;        // an ellipse whatever the radius
};

constexpr const char* kScope = "window.tovrik ";

constexpr PartNodes kNodes[] = {
    {skinfile::kButton, "button%s", "button%s label", nullptr, false, false},
    {skinfile::kCheckBox, "checkbutton%s check", "checkbutton%s label", "checkbutton%s check", true, false},
    {skinfile::kRadioButton, "radiobutton%s radio", "radiobutton%s label", "radiobutton%s radio", true, true},
    {skinfile::kGroupBox, "frame%s > border", "frame%s > label", nullptr, false, false},
    {skinfile::kComboBox, "combobox button%s", "combobox button%s cellview", "combobox button%s arrow", false,
     false},
    {skinfile::kLabel, "label%s", nullptr, nullptr, false, false},
};

// The pseudo-class of each state.
struct StateClass {
    State state;
    const char* pseudo;
};

constexpr StateClass kStates[] = {
    {skinfile::kNormal, ""},
    {skinfile::kFocused, ":focus"},
    {skinfile::kHot, ":hover"},
    {skinfile::kPressed, ":active"},
    {skinfile::kDisabled, ":disabled"},
};

std::string Colour(uint32_t rgb) {
    char text[8];
    std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(rgb & 0xFFFFFF));
    return text;
}

std::string Pixels(int n) { return std::to_string(n) + "px"; }

std::string Selector(const char* pattern, const char* pseudo) {
    std::string out = kScope;
    for (const char* p = pattern; *p; ++p) {
        if (p[0] == '%' && p[1] == 's') {
            out += pseudo;
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

// A drop-down is pressed while its list is open too, when its inner toggle
// button is :checked. A checked check box is not pressed.
std::string Selectors(const PartNodes& nodes, const char* pattern, const StateClass& state) {
    std::string out = Selector(pattern, state.pseudo);
    if (nodes.part == skinfile::kComboBox && state.state == skinfile::kPressed)
        out += ", " + Selector(pattern, ":checked");
    return out;
}

void Rule(std::string& css, const std::string& selectors, const std::string& declarations) {
    css += selectors + " {\n" + declarations + "}\n";
}

std::string Declaration(const char* property, const std::string& value) {
    return std::string("  ") + property + ": " + value + ";\n";
}

// The face as the skin library fills it: nothing, one colour, or a gradient
// from the first colour to the second, top to bottom or left to right.
std::string Face(const Style& s) {
    if (s.flags & skinfile::kNoFill)
        return Declaration("background-color", "transparent") + Declaration("background-image", "none");
    std::string out = Declaration("background-color", Colour(s.face_top));
    if (s.face_top == s.face_bottom) return out + Declaration("background-image", "none");
    const char* direction = (s.flags & skinfile::kHorizontalGradient) ? "to right" : "to bottom";
    return out + Declaration("background-image", std::string("linear-gradient(") + direction + ", " +
                                                     Colour(s.face_top) + ", " + Colour(s.face_bottom) + ")");
}

std::string Box(const Style& s, bool round) {
    std::string out = Face(s);
    out += Declaration("border-style", s.border_width ? "solid" : "none");
    out += Declaration("border-width", Pixels(s.border_width));
    out += Declaration("border-color", Colour(s.border));
    out += Declaration("border-radius", round ? std::string("100%") : Pixels(s.radius));
    out += Declaration("box-shadow", "none");
    out += Declaration("text-shadow", "none");
    out += Declaration("-gtk-icon-shadow", "none");
    // The skin library repaints a state change at once; themes fade it in.
    out += Declaration("transition", "none");
    // The skin library's focus ring: dotted, in the text colour, inside the border.
    out += Declaration("outline-style", "dashed");
    out += Declaration("outline-width", "1px");
    out += Declaration("outline-color", Colour(s.text));
    out += Declaration("outline-offset", Pixels(-(s.border_width + 3)));
    return out;
}

std::string TextOnly(uint32_t colour) {
    return Declaration("color", Colour(colour)) + Declaration("text-shadow", "none") +
           Declaration("background-color", "transparent") + Declaration("background-image", "none");
}

void Window(std::string& css, const Style& s) {
    // A window the skin does not fill keeps the theme's background, as
    // Windows keeps the system's button face.
    if (s.flags & skinfile::kNoFill) return;
    Rule(css, "window.tovrik", Face(s));
}

// The check box and radio button are 13 pixels square, border included.
std::string IndicatorSize(const Style& s) {
    const int inside = 13 - 2 * s.border_width;
    return Declaration("min-width", Pixels(inside)) + Declaration("min-height", Pixels(inside)) +
           Declaration("padding", "0");
}

void PartRules(std::string& css, const skinfile::Skin& skin, const PartNodes& nodes) {
    for (const StateClass& state : kStates) {
        const Style& s = skin.Get(nodes.part, state.state);
        // A check box's mark is an icon of its box node, drawn in that node's colour.
        const bool mark_on_box = nodes.mark && std::strcmp(nodes.mark, nodes.box) == 0;
        Rule(css, Selectors(nodes, nodes.box, state),
             Box(s, nodes.round) + (nodes.indicator ? IndicatorSize(s) : std::string()) +
                 Declaration("color", Colour(mark_on_box ? s.mark : s.text)));
        if (nodes.text) Rule(css, Selectors(nodes, nodes.text, state), TextOnly(s.text));
        if (nodes.mark && !mark_on_box)
            Rule(css, Selectors(nodes, nodes.mark, state), Declaration("color", Colour(s.mark)));
    }
}

void List(std::string& css, const skinfile::Skin& skin) {
    // The drop-down's list opens in a popup window of its own, outside
    // window.tovrik; the program shows no other menu.
    const Style& normal = skin.Get(skinfile::kList, skinfile::kNormal);
    const Style& hot = skin.Get(skinfile::kList, skinfile::kHot);
    Rule(css, "window.popup menu", Face(normal) + Declaration("color", Colour(normal.text)));
    Rule(css, "window.popup menu menuitem", TextOnly(normal.text));
    Rule(css, "window.popup menu menuitem:hover",
         Face(hot) + Declaration("color", Colour(hot.text)) + Declaration("text-shadow", "none"));
    Rule(css, "window.popup menu menuitem:hover label", TextOnly(hot.text));
}

// Windows units have exactly the layout's size and draw their text close to
// the edge; theme paddings and minimum sizes would make GTK's larger.
void Geometry(std::string& css) {
    Rule(css, "window.tovrik button, window.tovrik combobox button",
         Declaration("padding", "0 2px") + Declaration("min-height", "0") + Declaration("min-width", "0"));
    Rule(css, "window.tovrik checkbutton, window.tovrik radiobutton",
         Declaration("padding", "0") + Declaration("min-height", "0"));
    // Five pixels between the box and its text.
    Rule(css, "window.tovrik checkbutton check, window.tovrik radiobutton radio",
         Declaration("margin", "0 5px 0 0"));
    // The drop-down's arrow fits the skin library's 12-pixel strip.
    Rule(css, "window.tovrik combobox arrow",
         Declaration("min-width", "8px") + Declaration("min-height", "8px") + Declaration("padding", "0") +
             Declaration("margin", "0"));
}

}  // namespace

std::optional<std::string> SkinCss(const uint8_t* skin, size_t size) {
    skinfile::Skin parsed;
    if (skinfile::Parse(skin, size, &parsed) != skinfile::ParseError::kNone) return std::nullopt;
    std::string css;
    Geometry(css);
    Window(css, parsed.Get(skinfile::kWindow, skinfile::kNormal));
    for (const PartNodes& nodes : kNodes) PartRules(css, parsed, nodes);
    List(css, parsed);
    return css;
}

}  // namespace x11
