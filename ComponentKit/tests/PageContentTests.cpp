/*
 * Checks how PageContent places the widgets returned by its builder, from the page margin and the
 * spacing read from the environment. The helpers build a two-widget page under a root with a given
 * EnvChain, show it at 300 by 200 and report where each child lands. A second test shows that a
 * later environment write moves the children without calling the builder again.
 */
#include "ComponentKit/Display/PageContent.h"
#include "ComponentKit/RenderToPng.h"
#include "ComponentKit/Tokens.h"

#include <gtest/gtest.h>

#include <QLayout>

using namespace componentkit;

namespace {

// Makes a box with a fixed height. The width is fixed only for the Fixed policy, so an Expanding
// box starts at its given width but may be stretched across the page.
QWidget* box(int width, int height, QSizePolicy::Policy horizontal = QSizePolicy::Fixed) {
    auto* widget = new QWidget;
    widget->setMinimumSize(width, height);
    widget->resize(width, height);
    widget->setSizePolicy(horizontal, QSizePolicy::Fixed);
    widget->setFixedHeight(height);
    if (horizontal == QSizePolicy::Fixed) widget->setFixedWidth(width);
    return widget;
}

struct Placed {
    QRect narrow;
    QRect wide;
};

// The page is a child of the local root and is destroyed with it on return, so the geometries are
// copied out first. The builder lambda captures the two local pointers by reference, which is fine
// only because both outlive the page.
Placed place(const EnvChain& writes) {
    QWidget root;
    EnvScope::on(&root).setChain(writes);
    QWidget* narrow = box(50, 20);
    QWidget* wide = box(10, 30, QSizePolicy::Expanding);
    auto* page = new PageContent([&] { return std::vector<QWidget*>{narrow, wide}; }, &root);
    page->resize(300, 200);
    page->show();
    // show() runs the layout, so the geometries are final here without waiting for an event loop.
    return {narrow->geometry(), wide->geometry()};
}

}  // namespace

TEST(PageContent, MarginsAndGapsFollowTheEnvironment) {
    struct Case {
        const char* name;
        EnvChain writes;
        QRect narrow;
        QRect wide;
    };
    // Worked example for the defaults: a margin of 20 puts x at 20 and gives the expanding box 300
    // - 2*20 = 260. The narrow box ends at y 20 and the wide one starts at 36, a 16-point gap.
    // Compact spacing shrinks that gap to 12 (32 - 20).
    const Case cases[] = {
        {"defaults", EnvChain(), QRect(20, 0, 50, 20), QRect(20, 36, 260, 30)},
        {"no page margin", EnvChain().write(env::pageMargin, 0.0), QRect(0, 0, 50, 20), QRect(0, 36, 300, 30)},
        {"compact spacing", EnvChain().write(env::spacing, SpacingScale::compact()), QRect(20, 0, 50, 20),
         QRect(20, 32, 260, 30)},
    };
    for (const Case& c : cases) {
        Placed placed = place(c.writes);
        EXPECT_EQ(placed.narrow, c.narrow) << c.name;
        EXPECT_EQ(placed.wide, c.wide) << c.name;
    }
}

// The builder runs once. A margin written after show() still moves the child to x 4 once the
// layout is re-activated.
TEST(PageContent, TheContentIsBuiltOnce) {
    int builds = 0;
    PageContent page([&] {
        ++builds;
        return std::vector<QWidget*>{box(10, 10)};
    });
    page.resize(200, 100);
    page.show();
    EnvScope::on(&page).write(env::pageMargin, 4.0);
    page.layout()->activate();
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(page.contentWidgets().front()->x(), 4);
}
