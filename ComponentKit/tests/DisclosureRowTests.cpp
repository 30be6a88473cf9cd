/*
 * Checks DisclosureRow's expand and collapse behaviour, its resting geometry and look, and how its
 * header height depends on the description and the tokens. RowFixture puts a row with 100 by 40
 * content into an activated FormWindow. Clicking the header toggles the row, and the window's
 * manual clock either steps the motion a few frames or runs it to rest. While collapsed, the
 * content is out of the row's widget tree.
 */
#include "ComponentKit/Forms/DisclosureRow.h"
#include "ComponentKit/RenderToPng.h"
#include "ComponentKit/Tokens.h"
#include "ControlFormsTesting.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QImage>
#include <QTest>

using namespace componentkit;
using componentkit::testing::FormWindow;

namespace {

QWidget* fixedContent(int width, int height) {
    auto* content = new QWidget;
    content->setFixedSize(width, height);
    return content;
}

struct RowFixture {
    // The row is added to a 320 by 240 window, which is activated so the layouts run before any
    // measurement.
    explicit RowFixture(bool expanded, std::optional<std::string> description = std::nullopt) {
        row = window.add(new DisclosureRow("Advanced", std::move(description), expanded, fixedContent(100, 40)));
        window.root.resize(320, 240);
        window.activate();
    }
    // A click in the empty space between the text and the chevron.
    void clickHeader() {
        QAbstractButton* header = row->header();
        // The click lands in the middle of the header, the empty space between the text and the
        // chevron.
        QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(header->width() / 2, header->height() / 2));
    }
    // The content counts as in the tree only while the row is its ancestor.
    bool contentInTree() const { return row->isAncestorOf(row->content()); }
    int rowHeight() {
        // Posted layout requests are run first, so the height read below matches the current
        // state.
        window.settleLayouts();
        return row->height();
    }

    FormWindow window;
    DisclosureRow* row;
};

}  // namespace

TEST(DisclosureRow, TogglesAndItsContentLeavesTheTreeWhenCollapsed) {
    RowFixture f(false);
    EXPECT_FALSE(f.contentInTree());
    // Collapsed, the row is just its 32-pixel header.
    EXPECT_EQ(f.rowHeight(), 32);
    EXPECT_EQ(f.row->chevronRotation(), 0);

    f.clickHeader();
    EXPECT_TRUE(f.row->isExpanded());
    EXPECT_TRUE(f.contentInTree());
    // Three frames leave the motion partly done, so expansion must lie strictly between 0 and 1.
    f.window.clock.advanceFrames(3);
    EXPECT_GT(f.row->expansion(), 0);
    EXPECT_LT(f.row->expansion(), 1);
    f.window.settle();
    EXPECT_EQ(f.row->chevronRotation(), 90);
    // 32 + 1 + 40 = 73.
    EXPECT_EQ(f.rowHeight(), 32 + 1 + 40) << "header, hairline, content";
    EXPECT_TRUE(f.row->content()->isVisible());

    f.clickHeader();
    EXPECT_FALSE(f.row->isExpanded());
    f.window.clock.advanceFrames(3);
    // After collapsing, the content stays in the tree until the motion finishes.
    EXPECT_TRUE(f.contentInTree()) << "still sliding out";
    f.window.settle();
    EXPECT_FALSE(f.contentInTree());
    EXPECT_EQ(f.row->chevronRotation(), 0);
    EXPECT_EQ(f.rowHeight(), 32);

    // Without motion the change is immediate.
    f.window.clock.setAnimationsEnabled(false);
    // With animations off, each click takes effect without advancing the clock, which is why 73 is
    // read straight away.
    f.clickHeader();
    EXPECT_TRUE(f.contentInTree());
    EXPECT_EQ(f.rowHeight(), 73);
    f.clickHeader();
    EXPECT_FALSE(f.contentInTree());
}

TEST(DisclosureRow, StartsExpandedWithTheContentCentredOnItsFillUnderTheHairline) {
    RowFixture f(true);
    EXPECT_TRUE(f.contentInTree());
    EXPECT_EQ(f.row->chevronRotation(), 90);
    f.window.settleLayouts();
    const QRect content = f.row->content()->geometry();
    const int width = f.row->width();
    EXPECT_EQ(content.size(), QSize(100, 40)) << "the row keeps the content's own size";
    // The content is centred horizontally; in a 300-pixel row its left edge would be at 100.
    EXPECT_EQ(content.left(), (width - 100) / 2);
    EXPECT_EQ(content.top(), 1) << "directly under the hairline";
    const DisclosureRowLook look = f.row->look();
    EXPECT_EQ(look.hairline, Color::primary().opacity(0.08));
    EXPECT_EQ(look.hairlineHeight, 0.8);
    EXPECT_EQ(look.contentFill, Color::primary().opacity(0.05));
    EXPECT_EQ(look.title.text, "Advanced");

    // The title is drawn in its own translucent colour, not the button text colour of the header.
    QImage header = renderWidget(*f.row->header(), 1.0);
    int darkest = 0;
    for (int y = 0; y < header.height(); ++y) {
        for (int x = 0; x < header.width(); ++x) darkest = std::max(darkest, qAlpha(header.pixel(x, y)));
    }
    // The darkest pixel's alpha should be about 0.85 × 0.9 × 255 ≈ 195, within 3 for antialiasing.
    EXPECT_NEAR(darkest, 0.85 * 0.9 * 255, 3);
}

TEST(DisclosureRow, HeaderHeightFollowsTheDescriptionAndTheTokens) {
    struct Case {
        const char* name;
        std::optional<std::string> description;
        double minControlHeight;
        int height;
    };
    // Any description, even an empty one, raises the header from 32 to 44 pixels; a larger minimum
    // control height raises it to that value.
    const std::vector<Case> cases{
        {"no description", std::nullopt, 32, 32},
        {"a description", "Rarely needed", 32, 44},
        {"an empty description still counts", "", 32, 44},
        {"a taller control height", std::nullopt, 40, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RowFixture f(false, c.description);
        // The token is written after activation, so the row must relayout while shown; rowHeight
        // settles the layouts before reading.
        EnvScope::on(&f.window.root).write(env::minControlHeight, c.minControlHeight);
        EXPECT_EQ(f.rowHeight(), c.height);
        EXPECT_EQ(f.row->header()->height(), c.height);
    }
}
