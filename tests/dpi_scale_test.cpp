// Layouts at 125 %, 150 % and 200 %: the arithmetic, and that every window
// keeps its arrangement (what overlaps, what is clipped away) at each scale.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "platform/dpi_scale.h"
#include "platform/layout.h"
#include "ui/layouts.h"

namespace {

struct ScaleCase {
    int pixels, dpi, expected;
};

TEST(DpiScale, RoundsToNearestWithHalvesAwayFromZeroLikeMulDiv) {
    // Each expected value is pixels × dpi / 96 rounded; for example 83 × 120 = 9960, / 96 =
    // 103.75, giving 104. The last case's product exceeds int range.
    const ScaleCase cases[] = {
        {23, 120, 29},   // 28.75
        {23, 144, 35},   // 34.5 rounds up
        {23, 192, 46},
        {13, 120, 16},   // 16.25
        {13, 144, 20},   // 19.5
        {83, 120, 104},  // 103.75
        {159, 144, 239}, // 238.5
        {-1, 120, -1},   // -1.25
        {-1, 144, -2},   // -1.5 rounds away from zero, as MulDiv does
        {-5, 144, -8},
        {0, 192, 0},
        {106, 96, 106},
        {-1, 96, -1},
        {INT_MAX / 2, 192, INT_MAX - 1},  // no overflow on the way
    };
    for (const ScaleCase& c : cases)
        EXPECT_EQ(platform::ScaleToDpi(c.pixels, c.dpi), c.expected) << c.pixels << " px at " << c.dpi << " dpi";
}

// A zero or negative dpi returns the pixels unchanged.
TEST(DpiScale, ADpiTheSystemCannotMeanLeavesThePixelsAsLaidOut) {
    EXPECT_EQ(platform::ScaleToDpi(23, 0), 23);
    EXPECT_EQ(platform::ScaleToDpi(-7, -144), -7);
}

TEST(DpiScale, MainWindowOuterSizeGrowsWithTheScale) {
    const struct {
        int dpi, width, height;
    } cases[] = {{96, 266, 159}, {120, 333, 199}, {144, 399, 239}, {192, 532, 318}};
    for (const auto& c : cases) {
        const image::Rect size = platform::ScaledWindowSize(ui::MainWindowLayout(), c.dpi);
        EXPECT_EQ(size.width, c.width) << c.dpi;
        EXPECT_EQ(size.height, c.height) << c.dpi;
    }
}

// How two rectangles lie to each other.
enum class Relation { kApart, kOverlap, kFirstHoldsSecond, kSecondHoldsFirst };

// Right and bottom edges are exclusive, so rectangles that only touch are apart; equal rectangles
// give kFirstHoldsSecond because that test comes first.
Relation RelationOf(const image::Rect& a, const image::Rect& b) {
    const int ar = a.left + a.width, ab = a.top + a.height, br = b.left + b.width, bb = b.top + b.height;
    if (ar <= b.left || br <= a.left || ab <= b.top || bb <= a.top) return Relation::kApart;
    if (a.left <= b.left && a.top <= b.top && ar >= br && ab >= bb) return Relation::kFirstHoldsSecond;
    if (b.left <= a.left && b.top <= a.top && br >= ar && bb >= ab) return Relation::kSecondHoldsFirst;
    return Relation::kOverlap;
}

// Timers and save dialogs have no rectangle in the window, so the layout checks skip them.
bool Placed(const platform::UnitLayout& unit) {
    return unit.kind != platform::UnitKind::Timer && unit.kind != platform::UnitKind::SaveDialog;
}

// Returns the first unit with that name, or null; the callers here dereference it unchecked, so
// every name they pass must exist.
const platform::UnitLayout* Find(const platform::WindowLayout& window, const char* name) {
    for (const platform::UnitLayout& unit : window.units)
        if (std::string(unit.name) == name) return &unit;
    return nullptr;
}

// The rectangle a unit's parent offers it, at 0, 0: a group box's size, or
// for the window's own units its outer size, standing in for the client area.
image::Rect ParentArea(const platform::WindowLayout& window, const platform::UnitLayout& unit, int dpi) {
    if (!unit.parent) return platform::ScaledWindowSize(window, dpi);
    // The parent is looked up by name; only its size matters, since children are measured from 0,
    // 0.
    const image::Rect parent = platform::ScaledUnitRect(*Find(window, unit.parent), dpi);
    return {0, 0, parent.width, parent.height};
}

class EveryScale : public testing::TestWithParam<int> {};

TEST_P(EveryScale, UnitRectanglesAreTheLaidOutOnesTimesTheScale) {
    const int dpi = GetParam();
    for (const platform::WindowLayout* window : {&ui::MainWindowLayout(), &ui::RegionWindowLayout()})
        for (const platform::UnitLayout& unit : window->units) {
            const image::Rect r = platform::ScaledUnitRect(unit, dpi);
            const int laid_out[] = {unit.left, unit.top, unit.width, unit.height};
            const int scaled[] = {r.left, r.top, r.width, r.height};
            for (int i = 0; i < 4; ++i) {
                // Within half a pixel of the exact value: |scaled * 96 - value * dpi| <= 48.
                const long long error = 1LL * scaled[i] * platform::kLayoutDpi - 1LL * laid_out[i] * dpi;
                EXPECT_LE(error < 0 ? -error : error, platform::kLayoutDpi / 2) << unit.name << " value " << i;
            }
        }
}

// Every relation at the tested dpi must equal the one at kLayoutDpi, the unscaled layout.
TEST_P(EveryScale, SiblingsOverlapAndClipAsTheyDoAt96Dpi) {
    const int dpi = GetParam();
    for (const platform::WindowLayout* window : {&ui::MainWindowLayout(), &ui::RegionWindowLayout()})
        for (const platform::UnitLayout& a : window->units) {
            if (!Placed(a)) continue;
            // Inside, partly inside or wholly outside its parent: the four
            // option units stay out of view, the others stay in.
            EXPECT_EQ(RelationOf(ParentArea(*window, a, dpi), platform::ScaledUnitRect(a, dpi)),
                      RelationOf(ParentArea(*window, a, platform::kLayoutDpi), platform::ScaledUnitRect(a, platform::kLayoutDpi)))
                << a.name << " in its parent at " << dpi;
            for (const platform::UnitLayout& b : window->units) {
                // Siblings share a parent name, with a null parent taken as ""; a unit is not
                // compared with itself.
                if (&a == &b || !Placed(b) || std::string(a.parent ? a.parent : "") != (b.parent ? b.parent : ""))
                    continue;
                EXPECT_EQ(RelationOf(platform::ScaledUnitRect(a, dpi), platform::ScaledUnitRect(b, dpi)),
                          RelationOf(platform::ScaledUnitRect(a, platform::kLayoutDpi), platform::ScaledUnitRect(b, platform::kLayoutDpi)))
                    << a.name << " and " << b.name << " at " << dpi;
            }
        }
}

// Checks the containment directly, in addition to the general sibling test.
TEST_P(EveryScale, TheSmallCheckBoxStaysInsideTheRegionButton) {
    const int dpi = GetParam();
    const platform::WindowLayout& main = ui::MainWindowLayout();
    EXPECT_EQ(RelationOf(platform::ScaledUnitRect(*Find(main, "按钮选择区域"), dpi),
                         platform::ScaledUnitRect(*Find(main, "选择框边框可视"), dpi)),
              Relation::kFirstHoldsSecond);
}

// Each test's name ends in its dpi, for example 144.
INSTANTIATE_TEST_SUITE_P(Dpi, EveryScale, testing::Values(120, 144, 192),
                         [](const testing::TestParamInfo<int>& info) { return std::to_string(info.param); });

}  // namespace
