/*
 * Checks how ControlRow lays out a label and a control, follows environment tokens, dims under a
 * disabled ancestor and shows its titles. Most tests put a row in a FormWindow, activate it so the
 * layouts run, and measure children in row coordinates through inRow. The expected numbers assume
 * the default tokens: 12-pixel side padding, a 32-pixel minimum height and 8-pixel vertical gaps.
 * A Dictionary translator is installed for one test, to check that titles are looked up under the
 * context "Localizable" and are shown as plain text.
 */
#include "ComponentKit/Forms/ControlRow.h"
#include "ComponentKit/Forms/ControlSection.h"
#include "ComponentKit/Tokens.h"
#include "ControlFormsTesting.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QTranslator>

using namespace componentkit;
using componentkit::testing::FormWindow;

namespace {

// A control of a known size.
QWidget* box(int width, int height) {
    // A fixed size stops the row's layout from stretching or shrinking the widget, so its position
    // can be predicted exactly.
    auto* widget = new QWidget;
    widget->setFixedSize(width, height);
    return widget;
}

// Mapping the child's origin into the row gives the right rectangle even when the child sits
// inside nested widgets.
QRect inRow(const ControlRow& row, const QWidget* child) { return QRect(child->mapTo(&row, QPoint(0, 0)), child->size()); }

// A row with no opacity effect counts as fully opaque.
double rowOpacity(const ControlRow& row) {
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(row.graphicsEffect());
    return effect ? effect->opacity() : 1.0;
}

// The translator answers only two source strings in the "Localizable" context; any other lookup
// returns an empty string, and Qt then falls back to the source text.
class Dictionary final : public QTranslator {
public:
    QString translate(const char* context, const char* source, const char*, int) const override {
        if (QString::fromUtf8(context) != "Localizable") return {};
        if (QString::fromUtf8(source) == "General") return QStringLiteral("Allgemeines");
        if (QString::fromUtf8(source) == "Enable") return QStringLiteral("Aktivieren");
        return {};
    }
};

}  // namespace

TEST(ControlRow, SideBySideAndStackedLayoutsKeepTheirInsetsAndGaps) {
    struct Case {
        const char* name;
        Qt::Orientation axis;
        int width;
        int controlWidth;
    };
    // Both cases use the same sizes. For a 300-pixel horizontal row, the control's right edge is
    // expected at 300 - 12 = 288.
    for (const Case& c : {Case{"horizontal", Qt::Horizontal, 300, 40}, Case{"vertical", Qt::Vertical, 300, 40}}) {
        SCOPED_TRACE(c.name);
        FormWindow window;
        auto* label = box(60, 14);
        auto* control = box(c.controlWidth, 20);
        auto* row = window.add(new ControlRow(c.axis, label, control));
        // The root is widened by the layout margin on both sides, so the row itself comes out
        // c.width pixels wide.
        window.root.resize(c.width + 2 * window.layout->contentsMargins().left(), 200);
        window.activate();
        const QRect l = inRow(*row, label);
        const QRect k = inRow(*row, control);
        EXPECT_EQ(l.left(), 12);
        if (c.axis == Qt::Horizontal) {
            EXPECT_EQ(k.right() + 1, row->width() - 12);  // trailing
            EXPECT_EQ(row->height(), 32);                  // the minimum height, no vertical inset
            // The free space above and below must be equal. A 14-pixel label in a 32-pixel row
            // gives top 9 and bottom 22, and 32 - 1 - 22 = 9.
            EXPECT_EQ(l.top(), row->height() - 1 - l.bottom());  // centred
            EXPECT_EQ(k.top(), row->height() - 1 - k.bottom());
        } else {
            EXPECT_EQ(l.top(), 8);
            EXPECT_EQ(k.top(), l.bottom() + 1 + 8);
            EXPECT_EQ(k.left(), 12);                       // a narrow control sits at the leading edge
            // Padding, label, gap, control, padding: 8 + 14 + 8 + 20 + 8 = 58.
            EXPECT_EQ(row->height(), 8 + 14 + 8 + 20 + 8);
        }
    }
}

TEST(ControlRow, TheGapBetweenLabelAndControlNeverShrinksBelowTwoSpacingsAndTheSpacer) {
    FormWindow window;
    // A long wrapping title would take every free pixel if nothing held it back, which is what
    // this test relies on.
    auto* label = new QLabel(QStringLiteral("A rather long title that wants every point it can get"));
    label->setWordWrap(true);
    auto* control = box(50, 20);
    auto* row = window.add(new ControlRow(Qt::Horizontal, label, control));
    window.root.resize(220, 200);
    window.activate();
    // The gap must be at least 2 × 12 + 8 = 32 pixels, even at a 220-pixel width where the title
    // wraps.
    EXPECT_GE(inRow(*row, control).left() - inRow(*row, label).right() - 1, 2 * 12 + 8);
    EXPECT_EQ(inRow(*row, control).right() + 1, row->width() - 12);
}

TEST(ControlRow, FollowsTokenWritesAboveItAlsoWhileShown) {
    FormWindow window;
    auto* label = box(60, 14);
    auto* control = box(40, 16);
    auto* row = window.add(new ControlRow(Qt::Horizontal, label, control));
    // These tokens are written before activation, so the first layout already uses a 24-pixel
    // height and 8-pixel padding.
    EnvScope::on(&window.root).write(env::minControlHeight, 24.0);
    EnvScope::on(&window.root).write(env::horizontalPadding, 8.0);
    window.root.resize(300, 200);
    window.activate();
    EXPECT_EQ(row->height(), 24);
    EXPECT_EQ(inRow(*row, label).left(), 8);
    EXPECT_EQ(inRow(*row, control).right() + 1, row->width() - 8);

    // Rewriting the tokens while the row is shown posts layout requests, and settleLayouts must
    // run them before the new geometry can be measured.
    EnvScope::on(&window.root).write(env::minControlHeight, 40.0);
    EnvScope::on(&window.root).write(env::horizontalPadding, 20.0);
    window.settleLayouts();
    EXPECT_EQ(row->height(), 40);
    EXPECT_EQ(inRow(*row, label).left(), 20);
    EXPECT_EQ(inRow(*row, control).right() + 1, row->width() - 20);
}

// The row sits inside a holder, so the disabled state reaches it from an ancestor rather than
// being set on the row itself.
TEST(ControlRow, ADisabledAncestorDimsTheWholeRowToHalf) {
    FormWindow window;
    auto* holder = window.add(new QWidget);
    auto* layout = new QVBoxLayout(holder);
    auto* row = new ControlRow(QStringLiteral("Title"), std::nullopt, Qt::Horizontal, box(40, 16));
    layout->addWidget(row);
    EXPECT_EQ(rowOpacity(*row), 1.0);
    holder->setEnabled(false);
    // The opacity is read straight after setEnabled with no event processing, so the row must
    // update its effect as the state changes.
    EXPECT_EQ(rowOpacity(*row), 0.5);
    EXPECT_EQ(row->look().opacity, 0.5);
    holder->setEnabled(true);
    EXPECT_EQ(rowOpacity(*row), 1.0);
}

TEST(ControlRow, TitlesAreLookedUpAndShownAsPlainText) {
    Dictionary dictionary;
    QCoreApplication::installTranslator(&dictionary);
    struct Case {
        QString title;
        std::optional<QString> description;
        QString shownTitle;
    };
    // The second title contains markup and has no translation, so it must appear with its angle
    // brackets as typed.
    for (const Case& c : {Case{"Enable", std::nullopt, "Aktivieren"}, Case{"<b>Untranslated</b>", "Second line", "<b>Untranslated</b>"}}) {
        ControlRowLabel label(c.title, c.description);
        auto* title = qobject_cast<QLabel*>(label.titleLabel());
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->text(), c.shownTitle);
        EXPECT_EQ(title->textFormat(), Qt::PlainText);
        EXPECT_EQ(label.descriptionLabel() != nullptr, c.description.has_value());
    }
    ControlSection section(QStringLiteral("General"), std::nullopt);
    // Section titles are translated and then uppercased: "General" becomes "Allgemeines" and then
    // "ALLGEMEINES".
    EXPECT_EQ(qobject_cast<QLabel*>(section.titleLabel())->text(), QStringLiteral("ALLGEMEINES"));
    // The dictionary lives on the stack, so it must be removed before this test returns, or a
    // later lookup would reach a destroyed object.
    QCoreApplication::removeTranslator(&dictionary);
}
