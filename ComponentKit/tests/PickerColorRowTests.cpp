/*
 * Tests ColorPickerRow's look function and its swatch interaction, plus the Qt colour dialog
 * presenter behind it. A RecordingDialog stands in for the dialog: it keeps the colour and opacity
 * flag it was opened with and the change handler, so a test can feed in a colour as if the user
 * had picked one. The row writes each reported colour through its Binding and updates its look to
 * match.
 */
#include "ComponentKit/Pickers/ColorPickerRow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QMouseEvent>

using namespace componentkit;

namespace {

// It only records the call, so no real dialog appears and the test decides when a colour is
// "chosen".
class RecordingDialog final : public ColorDialogPresenter {
public:
    void open(QWidget*, const Color& initial, bool supportsOpacity, ChangeHandler onChange) override {
        opened = initial;
        opacity = supportsOpacity;
        change = std::move(onChange);
    }
    std::optional<Color> opened;
    bool opacity = false;
    ChangeHandler change;
};

// Sends a press and release straight to the widget, without going through the event queue. The
// release carries no held buttons, as a real one would.
void click(QWidget* widget, QPointF at) {
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
}

}  // namespace

TEST(PickerColorRow, LookFollowsTheTokensAndDimsWhenDisabled) {
    // The tokens come from an empty EnvChain, so every value below is a key's default.
    ColorRowTokens defaults = ColorRowTokens::read([](const auto& key) { return EnvChain().read(key); });
    ColorRowLook look = colorRowLook(defaults, "Tint", Color::clear(), true);
    EXPECT_EQ(look.minHeight, 32);
    EXPECT_EQ(look.paddingH, 12);
    EXPECT_EQ(look.spacing, 12);
    EXPECT_EQ(look.minSpacer, 8);
    EXPECT_EQ(look.swatchSize, 20);
    EXPECT_EQ(look.swatch, Color::clear());  // a clear colour leaves only the ring
    EXPECT_NEAR(look.ring.color.alpha(), 0.16, 1e-12);
    EXPECT_EQ(look.ring.width, 0.8);
    EXPECT_EQ(look.title.font, Font::system(12, FontWeight::medium));
    EXPECT_NEAR(look.title.color.alpha(), 0.9, 1e-12);
    EXPECT_EQ(look.opacity, 1);
    // Disabling the row halves its opacity and leaves the rest of the look unchanged.
    EXPECT_EQ(colorRowLook(defaults, "Tint", Color::clear(), false).opacity, 0.5);
}

TEST(PickerColorRow, TheSwatchOpensTheDialogWhichWritesEveryColourChosen) {
    QWidget root;
    auto colour = Binding<Color>::stored(Color::rgb(1, 0, 0));
    // The third constructor argument is passed on as the dialog's opacity flag, checked below.
    auto* row = new ColorPickerRow("A very long title that will have to be cut short", colour, true, &root);
    auto dialog = std::make_unique<RecordingDialog>();
    RecordingDialog* seen = dialog.get();
    row->setDialogPresenter(std::move(dialog));
    row->setGeometry(0, 0, 200, 32);
    QRectF swatch = row->swatchRect();
    EXPECT_EQ(swatch.size(), QSizeF(20, 20));
    // With a width of 200 and a trailing padding of 12, the swatch's right edge is at 188, however
    // long the title.
    EXPECT_DOUBLE_EQ(swatch.right(), 200 - 12);  // on the trailing edge, whatever the title

    // Only a click inside the swatch opens the dialog, not one on the title.
    click(row, QPointF(20, 16));  // the title does nothing
    EXPECT_FALSE(seen->opened);
    click(row, swatch.center());
    ASSERT_TRUE(seen->opened);
    EXPECT_EQ(*seen->opened, Color::rgb(1, 0, 0));
    EXPECT_TRUE(seen->opacity);
    // The handler writes each colour it receives to the binding, and the look's swatch follows.
    seen->change(Color::rgb(0, 0, 1, 0.5));
    EXPECT_EQ(colour.get(), Color::rgb(0, 0, 1, 0.5));
    EXPECT_EQ(row->look().swatch, Color::rgb(0, 0, 1, 0.5));

    seen->opened.reset();
    // Disabling the parent disables the row, so the click no longer opens anything and the look
    // dims to 0.5.
    root.setEnabled(false);
    click(row, swatch.center());
    EXPECT_FALSE(seen->opened);
    EXPECT_EQ(row->look().opacity, 0.5);
}

// Opening twice from the same anchor reuses one non-modal QColorDialog child. A later colour
// change reaches the handler exactly once, as shown by the single recorded colour.
TEST(PickerColorRow, TheQtDialogStaysNonModalAndIsReused) {
    QWidget anchor;
    QtColorDialogPresenter presenter;
    std::vector<Color> chosen;
    presenter.open(&anchor, Color::rgb(0, 1, 0), false, [&](const Color& c) { chosen.push_back(c); });
    presenter.open(&anchor, Color::rgb(0, 1, 0), false, [&](const Color& c) { chosen.push_back(c); });
    QList<QColorDialog*> dialogs = anchor.findChildren<QColorDialog*>();
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_FALSE(dialogs[0]->isModal());
    EXPECT_EQ(dialogs[0]->currentColor(), QColor(0, 255, 0));
    dialogs[0]->setCurrentColor(QColor(255, 0, 0));
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0], Color::rgb(1, 0, 0));
    dialogs[0]->close();
}
