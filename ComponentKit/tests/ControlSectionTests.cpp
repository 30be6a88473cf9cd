/*
 * Checks ControlSection's dividers, card look and title and footer placement. The first test
 * drives childrenFollowedByDivider as a pure function, taking a visibility list and returning the
 * indices of the children that get a divider. The second test checks the same rule on live widgets
 * through hiding, showing, deleting and the hasDividers token. The third reads the card and
 * divider look that environment tokens produce, with no window. The last measures the title, card,
 * row and footer with the padding tokens set.
 */
#include "ComponentKit/Forms/ControlSection.h"
#include "ComponentKit/Tokens.h"
#include "ControlFormsTesting.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>

using namespace componentkit;
using componentkit::testing::FormWindow;

namespace {

// Only the height is fixed, so the section's card decides the width.
QWidget* child(int height) {
    auto* widget = new QWidget;
    widget->setFixedHeight(height);
    return widget;
}

}  // namespace

TEST(ControlSection, ADividerFollowsEveryVisibleChildThatHasAVisibleChildAfterIt) {
    struct Case {
        const char* name;
        std::vector<bool> visible;
        std::vector<std::size_t> followed;
    };
    // A divider goes after a visible child only if some later child is visible. For {false, true,
    // true, false}, only index 1 has a visible child after it, so the result is {1}.
    for (const Case& c : {Case{"empty", {}, {}}, Case{"one", {true}, {}}, Case{"three", {true, true, true}, {0, 1}},
                          Case{"hidden middle", {true, false, true}, {0}}, Case{"hidden ends", {false, true, true, false}, {1}},
                          Case{"hidden last", {true, true, false}, {0}}, Case{"all hidden", {false, false}, {}}}) {
        EXPECT_EQ(childrenFollowedByDivider(c.visible), c.followed) << c.name;
    }
}

TEST(ControlSection, DividersSitBetweenVisibleChildrenAndFollowHidingAndTheToken) {
    FormWindow window;
    auto* section = window.add(new ControlSection(std::nullopt, std::nullopt));
    std::vector<QWidget*> rows{child(30), child(30), child(30)};
    for (QWidget* row : rows) section->addWidget(row);
    window.root.resize(300, 300);
    window.activate();

    // The divider rectangles are in card coordinates, the same space the row rectangles are mapped
    // into below.
    auto dividers = section->dividerGeometries();
    ASSERT_EQ(dividers.size(), 2u);
    for (std::size_t i = 0; i < dividers.size(); ++i) {
        const QRect above(rows[i]->mapTo(section->card(), QPoint(0, 0)), rows[i]->size());
        const QRect below(rows[i + 1]->mapTo(section->card(), QPoint(0, 0)), rows[i + 1]->size());
        // The divider fills exactly the space between two rows: it starts right under the row
        // above, and the row below starts right after it.
        EXPECT_EQ(dividers[i].top(), above.bottom() + 1);
        EXPECT_EQ(below.top(), dividers[i].bottom() + 1);
        EXPECT_EQ(dividers[i].width(), section->card()->width());  // no inset at either end
    }

    // Hiding the last row leaves only the divider between rows 0 and 1. Hiding the middle row
    // instead leaves one divider, between rows 0 and 2.
    rows[2]->hide();
    EXPECT_EQ(section->dividerGeometries().size(), 1u);
    rows[2]->show();
    rows[1]->hide();
    EXPECT_EQ(section->dividerGeometries().size(), 1u);
    rows[1]->show();
    // Deleting a child must drop it from the section's content list and drop its divider too,
    // without an explicit remove call.
    delete rows[2];  // a deleted child takes its place and its divider with it
    rows.pop_back();
    EXPECT_EQ(section->contentWidgets().size(), 2u);
    EXPECT_EQ(section->dividerGeometries().size(), 1u);
    // Turning the token off empties the divider list at once; after the layouts settle, the rows
    // sit exactly 30 pixels apart with no gap for a divider.
    EnvScope::on(&window.root).write(env::hasDividers, false);
    EXPECT_TRUE(section->dividerGeometries().empty());
    window.settleLayouts();
    EXPECT_EQ(rows[1]->mapTo(section->card(), QPoint(0, 0)).y(), rows[0]->mapTo(section->card(), QPoint(0, 0)).y() + 30);
}

TEST(ControlSection, CardFollowsBackgroundBorderAndMaterialTokens) {
    struct Case {
        const char* name;
        std::function<void(EnvScope&)> write;
        std::optional<ShapeStyle> fill;
        bool bordered;
    };
    // The border colour, primary at 8% opacity, is shared by the stroke and the divider in every
    // case.
    const Color border = Color::primary().opacity(0.08);
    const std::vector<Case> cases{
        {"defaults", [](EnvScope&) {}, ShapeStyle(Color::primary().opacity(0.05)), true},
        {"material", [](EnvScope& s) { s.write(env::sectionMaterial, std::optional<Material>(Material::thick)); },
         ShapeStyle(Material::thick), true},
        {"no background, material or not",
         [](EnvScope& s) {
             s.write(env::sectionMaterial, std::optional<Material>(Material::thick));
             s.write(env::hasBackground, false);
         },
         std::nullopt, true},
        {"unbordered", [](EnvScope& s) { s.write(env::isBordered, false); }, ShapeStyle(Color::primary().opacity(0.05)),
         false},
        {"bordered layout changes nothing", [](EnvScope& s) { s.write(env::sectionLayout, SectionLayout::bordered); },
         ShapeStyle(Color::primary().opacity(0.05)), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget root;
        // The tokens are written before the section is constructed with root as its parent, so
        // look() reads them from its first call.
        c.write(EnvScope::on(&root));
        auto* section = new ControlSection(std::nullopt, std::nullopt, &root);
        const ControlSectionLook look = section->look();
        EXPECT_EQ(look.card.fill, c.fill);
        EXPECT_EQ(look.card.stroke.has_value(), c.bordered);
        // A bordered card has a 0.8-pixel stroke in the shared border colour.
        if (c.bordered) { EXPECT_EQ(*look.card.stroke, (StrokeLook{border, 0.8})); }
        // Dividers keep the border's opacity and width even without a border.
        ASSERT_TRUE(look.divider.has_value());
        EXPECT_EQ(*look.divider, (SectionDividerLook{border, 0.8}));
        // The medium shadow is expected whatever the other tokens say.
        EXPECT_EQ(look.card.shadow, Shadow::medium());
    }
}

TEST(ControlSection, TitleFlushCardAndFooterInsetBySidePadding) {
    FormWindow window;
    // Side padding 16 and section padding 6 differ from each other and from the 12 and 8 defaults,
    // so each expectation below shows which token it comes from.
    EnvScope::on(&window.root).write(env::horizontalPadding, 16.0);
    EnvScope::on(&window.root).write(env::sectionPadding, 6.0);
    auto* section = window.add(new ControlSection(QStringLiteral("Keys"), QStringLiteral("A note.")));
    auto* row = child(30);
    section->addWidget(row);
    window.root.resize(300, 300);
    window.activate();
    auto* title = qobject_cast<QLabel*>(section->titleLabel());
    auto* footer = qobject_cast<QLabel*>(section->footerLabel());
    ASSERT_TRUE(title && footer);
    EXPECT_EQ(title->text(), QStringLiteral("KEYS"));
    EXPECT_EQ(title->contentsMargins().left(), 0);
    EXPECT_EQ(footer->contentsMargins().left(), 16);
    EXPECT_EQ(footer->contentsMargins().right(), 16);
    // An 8-pixel gap separates the title from the card and the card from the footer.
    EXPECT_EQ(section->card()->y(), title->geometry().bottom() + 1 + 8);
    EXPECT_EQ(footer->y(), section->card()->geometry().bottom() + 1 + 8);
    EXPECT_EQ(row->mapTo(section->card(), QPoint(0, 0)).y(), 6);
    // Section padding above and below the single 30-pixel row: 6 + 30 + 6 = 42.
    EXPECT_EQ(section->card()->height(), 6 + 30 + 6);

    // A section with neither a title nor a footer creates no labels for them.
    ControlSection bare(std::nullopt, std::nullopt);
    EXPECT_EQ(bare.titleLabel(), nullptr);
    EXPECT_EQ(bare.footerLabel(), nullptr);
}
