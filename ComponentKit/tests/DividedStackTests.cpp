/*
 * Checks that DividedStack lays its children end to end along the chosen axis, with exactly the
 * spacing between them, and centres each one across that axis. The children come from blocks(),
 * which makes three fixed-size solid red widgets. The first test renders each case and checks that
 * the pixels in every gap stay transparent, even with hasDividers written true. The second test
 * switches the axis after construction. It then checks that the children keep their order, that
 * the size hint adds up the lengths plus the gaps, and that deleting a child removes it from
 * items().
 */
#include "ComponentKit/Forms/DividedStack.h"
#include "ComponentKit/RenderToPng.h"
#include "ComponentKit/Tokens.h"
#include "ControlFormsTesting.h"

#include <gtest/gtest.h>

#include <QImage>

using namespace componentkit;

namespace {

// Three children of different sizes, each a solid block.
std::vector<QWidget*> blocks() {
    // The widgets are made with no parent. Their sizes are 40x10, 20x30 and 60x20, so each axis
    // has a distinct longest and widest child.
    std::vector<QWidget*> children;
    for (QSize size : {QSize(40, 10), QSize(20, 30), QSize(60, 20)}) {
        auto* block = new QWidget;
        block->setFixedSize(size);
        block->setAutoFillBackground(true);
        block->setPalette(QPalette(Qt::red));
        children.push_back(block);
    }
    return children;
}

}  // namespace

TEST(DividedStack, GapsHoldAndChildrenAreCentredAcrossTheAxis) {
    struct Case {
        const char* name;
        Qt::Orientation axis;
        std::optional<double> spacing;
        int gap;
    };
    // gap is the whole-pixel distance the test expects between neighbours. A spacing of nullopt is
    // expected to leave no gap at all.
    const std::vector<Case> cases{
        {"vertical, no spacing: children touch", Qt::Vertical, std::nullopt, 0},
        {"vertical, spacing 8", Qt::Vertical, 8.0, 8},
        {"horizontal, no spacing", Qt::Horizontal, std::nullopt, 0},
        {"horizontal, spacing 8", Qt::Horizontal, 8.0, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DividedStack stack(c.axis, c.spacing, blocks());
        EnvScope::on(&stack).write(env::hasDividers, true);
        // Sizing the stack to its hint leaves no slack, and the end-of-run check after the loop
        // depends on that.
        stack.resize(stack.sizeHint());
        stack.show();
        const std::vector<QWidget*> items = stack.items();
        const bool vertical = c.axis == Qt::Vertical;
        // For a vertical stack with the 60-wide block, across is 60. QRect(0, 0, 60,
        // 60).center().x() is (0 + 59) / 2 = 29, and a 40-wide child at x 10..49 also centres at
        // 29.
        const int across = vertical ? stack.width() : stack.height();
        int expectedStart = 0;
        for (QWidget* item : items) {
            const QRect r = item->geometry();
            EXPECT_EQ(vertical ? r.top() : r.left(), expectedStart);
            EXPECT_EQ(vertical ? r.center().x() : r.center().y(), QRect(0, 0, across, across).center().x());
            // QRect's bottom() and right() are inclusive, so +1 gives the first free pixel and the
            // gap is added after it. Vertical with spacing 8 gives 0, 18, 56.
            expectedStart = (vertical ? r.bottom() : r.right()) + 1 + c.gap;
        }
        // The loop leaves one gap too many, so that gap is subtracted first. Vertical with spacing
        // 8 gives 10 + 30 + 20 + 2 × 8 = 76 = height.
        EXPECT_EQ(expectedStart - c.gap, vertical ? stack.height() : stack.width()) << "nothing after the last child";

        // Nothing is drawn in the gaps, whatever hasDividers says.
        QImage image = renderWidget(stack, 1.0);
        // Only the gaps between neighbours are scanned; i + 1 < size stops before the last child.
        for (std::size_t i = 0; i + 1 < items.size(); ++i) {
            const QRect r = items[i]->geometry();
            // With a gap of 0 this loop never runs, so the no-spacing cases check no pixels here.
            for (int offset = 0; offset < c.gap; ++offset) {
                for (int along = 0; along < across; ++along) {
                    const QPoint p = vertical ? QPoint(along, r.bottom() + 1 + offset) : QPoint(r.right() + 1 + offset, along);
                    // An alpha of 0 means nothing was painted over the transparent render at that
                    // point.
                    EXPECT_EQ(qAlpha(image.pixel(p)), 0) << p.x() << "," << p.y();
                }
            }
        }
    }
}

TEST(DividedStack, ChangingTheAxisKeepsTheChildren) {
    std::vector<QWidget*> children = blocks();
    DividedStack stack(Qt::Vertical, 4.0, children);
    stack.setAxis(Qt::Horizontal);
    stack.resize(stack.sizeHint());
    EXPECT_EQ(stack.items(), children);
    // Laid horizontally, the length is 40 + 20 + 60 plus two gaps of 4, which is 128. The
    // thickness is the tallest block, 30.
    EXPECT_EQ(stack.sizeHint(), QSize(40 + 20 + 60 + 2 * 4, 30));
    // The child is deleted directly rather than through the stack, and items() must stop listing
    // it.
    delete children[1];
    EXPECT_EQ(stack.items().size(), 2u);
}
