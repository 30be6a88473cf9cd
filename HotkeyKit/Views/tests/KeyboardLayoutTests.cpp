/*
 * Checks KeyboardLayout through its public surface: allKeys walks the three built-in macOS layouts
 * in section, row and stack order, rowWidthUnits sums a row's keys and gaps in key units, the Key
 * constructor clamps widths, and equality and std::hash compare every field. The built-in layouts
 * are treated as fixed data, so the asserted counts and widths must change whenever a preset's
 * rows change.
 */
#include "HotkeyKit/Views/KeyboardLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace hotkeykit;
using Layout = KeyboardLayout;

namespace {

// Reduces keys to their codes, so a comparison ignores labels and widths.
std::vector<KeyCode> codes(const std::vector<Layout::Key>& keys) {
    std::vector<KeyCode> result;
    for (const auto& key : keys) result.push_back(key.keyCode);
    return result;
}

}  // namespace

TEST(KeyboardLayout, AllKeysWalksSectionsRowsAndStacksInReadingOrder) {
    const auto full = Layout::macOSFullANSI().allKeys();
    const auto noKeypad = Layout::macOSCompactNoKeypad().allKeys();
    const auto compact = Layout::macOSCompact().allKeys();
    // The later slices depend on these counts: 95 for the full layout, 77 without the keypad and
    // 64 for the compact one.
    ASSERT_EQ(full.size(), 95u);
    ASSERT_EQ(noKeypad.size(), 77u);
    ASSERT_EQ(compact.size(), 64u);

    EXPECT_EQ(std::vector(full.begin(), full.begin() + 3), (std::vector<Layout::Key>{
                                                               Layout::Key(KeyCode::escape, "Esc", 1.1),
                                                               Layout::Key(KeyCode::f1),
                                                               Layout::Key(KeyCode::f2),
                                                           }));
    // The no-keypad layout must be an exact prefix of the full one, which means the keypad comes
    // last in reading order.
    EXPECT_EQ(std::vector(full.begin(), full.begin() + 77), noKeypad);
    EXPECT_EQ(full.back(), Layout::Key(KeyCode::keypadDecimal, ".", 1));
    const std::vector<KeyCode> all = codes(compact);
    // The last four codes are the arrow cluster; up comes before down because a stack is walked
    // top to bottom before the next item.
    const std::vector<KeyCode> arrows(all.end() - 4, all.end());
    EXPECT_EQ(arrows, (std::vector{KeyCode::leftArrow, KeyCode::upArrow, KeyCode::downArrow, KeyCode::rightArrow}));
    // A default-built layout has no sections, so allKeys yields an empty list rather than failing.
    EXPECT_TRUE(Layout{}.allKeys().empty());
}

TEST(KeyboardLayout, CompactRowsAreFifteenUnitsAndFullRowsReachSeventeenAndAHalf) {
    const Layout& compact = Layout::macOSCompact();
    ASSERT_EQ(compact.sections.size(), 1u);
    ASSERT_EQ(compact.sections[0].rows.size(), 5u);
    for (const auto& row : compact.sections[0].rows) EXPECT_NEAR(rowWidthUnits(row), 15.0, 1e-9);

    // One expected width per row of the full layout, in order; the widest row is 17.5 units.
    const std::vector<double> expected{14.5, 15, 15, 15.2, 17.1, 17.5};
    const auto& rows = Layout::macOSFullANSI().sections[0].rows;
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_NEAR(rowWidthUnits(rows[i]), expected[i], 1e-9) << "row " << i;

    // Only the desktop block holds escape; the two tab keys differ.
    for (const auto& key : compact.allKeys()) EXPECT_NE(key.keyCode, KeyCode::escape);
    EXPECT_NE(compact, Layout::macOSCompactNoKeypad());
    // std::get throws if the item is a Gap or a Stack, so these lines also require each row's
    // first item to be a plain Key.
    EXPECT_EQ(std::get<Layout::Key>(compact.sections[0].rows[1].items[0]).widthUnits, 1.5);
    EXPECT_EQ(std::get<Layout::Key>(Layout::macOSFullANSI().sections[0].rows[2].items[0]).widthUnits, 1.6);
}

TEST(KeyboardLayout, KeyWidthsBelowOneBecomeOneAndGapsStayAsGiven) {
    struct Case {
        double given;
        double stored;
    };
    // Every width below one is stored as exactly one, including negatives and NaN (which fails
    // every comparison); widths of one or more are kept.
    for (const Case c : {Case{0.5, 1}, Case{-2, 1}, Case{NAN, 1}, Case{1.5, 1.5}, Case{1, 1}}) {
        EXPECT_EQ(Layout::Key(KeyCode::a, std::nullopt, c.given).widthUnits, c.stored) << c.given;
    }
    // Gaps are not clamped, so 0.2 stays 0.2.
    EXPECT_EQ(Layout::Gap{0.2}.widthUnits, 0.2);
}

TEST(KeyboardLayout, EqualityAndHashingCoverEveryField) {
    // a and b differ only in the sign of a zero gap; because 0.0 == -0.0 they compare equal, and
    // the hash must also treat the two zeros alike.
    const Layout a{{Layout::Section{{Layout::Row{{Layout::Key(KeyCode::a), Layout::Gap{0.0}}}}}}};
    const Layout b{{Layout::Section{{Layout::Row{{Layout::Key(KeyCode::a), Layout::Gap{-0.0}}}}}}};
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<Layout>{}(a), std::hash<Layout>{}(b));

    const Layout::Key plain(KeyCode::a);
    // An absent label and an empty label are different states (the optional is engaged in one and
    // not the other), so both equality and the hash must tell them apart.
    const Layout::Key emptyLabel(KeyCode::a, std::string());
    EXPECT_NE(plain, emptyLabel);
    EXPECT_NE(std::hash<Layout::Key>{}(plain), std::hash<Layout::Key>{}(emptyLabel));
    // A key and a one-key stack are different items.
    EXPECT_NE(Layout::Item(plain), Layout::Item(Layout::Stack{{plain}}));
    EXPECT_EQ(Layout::macOSCompactNoKeypad(), Layout::macOSCompactNoKeypad());
}
