/*
 * Renders settings-style pages of form controls to PNG images for a person to look at; the tests
 * check only that the images were written and load. The first test builds the same page once for
 * each colour scheme, under a simulated system appearance and the standard app theme. It writes
 * the page at normal scale, then writes a three-times-scale crop of its last section. The second
 * test puts one of each value control in a FormWindow, moves focus from the text field to the
 * search bar and holds mouse presses on the slider, the stepper and a drag track. It then runs the
 * animations to rest and renders that pressed and focused state.
 */
#include "ComponentKit/AppTheme.h"
#include "ComponentKit/AppearanceBridge.h"
#include "ComponentKit/Environment.h"
#include "ComponentKit/Forms/ControlRow.h"
#include "ComponentKit/Forms/ControlSection.h"
#include "ComponentKit/Forms/ControlSlider.h"
#include "ComponentKit/Forms/ControlStepper.h"
#include "ComponentKit/Forms/ShortcutPill.h"
#include "ComponentKit/Forms/ControlTextField.h"
#include "ComponentKit/Forms/ControlToggle.h"
#include "ComponentKit/Forms/SearchBar.h"
#include "ComponentKit/RenderToPng.h"
#include "ComponentKit/Tokens.h"
#include "Platform/SystemAppearance.h"
#include "Platform/VirtualMainLoop.h"
#include "ControlFormsTesting.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

using namespace componentkit;

namespace {

// One settings-like page of every form control, for looking at.
void fillPage(QWidget& root, platform::MainLoop& loop) {
    // The layout is parented to root, and every widget added through it is reparented to root, so
    // root owns the whole page and nothing here needs deleting.
    auto* layout = new QVBoxLayout(&root);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    // One search bar holds a term and one is empty, so the image shows both the filled look and
    // the placeholder look.
    layout->addWidget(new SearchBar(Binding<std::string>::stored("Term"), "Search apps"));
    layout->addWidget(new SearchBar(Binding<std::string>::stored(""), "Search apps"));

    auto* general = new ControlSection(QStringLiteral("General"), QStringLiteral("Changes apply at once."));
    general->addWidget(new ControlRow(QStringLiteral("Enable remapping"), QStringLiteral("Turns every behaviour on or off"),
                                      Qt::Horizontal, new ControlToggle(Binding<bool>::stored(true))));
    general->addWidget(new ControlRow(QStringLiteral("Play sounds"), std::nullopt, Qt::Horizontal,
                                      new ControlToggle(Binding<bool>::stored(false))));
    general->addWidget(new ControlRow(QStringLiteral("Profile name"), std::nullopt, Qt::Horizontal,
                                      new ControlTextField(Binding<std::string>::stored("Default"), "Name", false,
                                                           Qt::Horizontal, 160.0)));
    // The row is disabled as a whole, not just its toggle, so the image shows how a disabled row
    // dims its title, description and control together.
    auto* disabled = new ControlRow(QStringLiteral("Disabled row"), QStringLiteral("Dimmed as a whole"), Qt::Horizontal,
                                    new ControlToggle(Binding<bool>::stored(true)));
    disabled->setEnabled(false);
    general->addWidget(disabled);
    layout->addWidget(general);

    auto* fields = new ControlSection(QStringLiteral("Fields"), std::nullopt);
    // Vertical rows stack the label above the control; the three-line value shows how a vertical
    // text field grows with its content.
    fields->addWidget(new ControlRow(QStringLiteral("Notes"), std::nullopt, Qt::Vertical,
                                     new ControlTextField(Binding<std::string>::stored("one\ntwo\nthree"), "Notes",
                                                          false, Qt::Vertical)));
    fields->addWidget(new ControlRow(QStringLiteral("Token"), std::nullopt, Qt::Vertical,
                                     new ControlTextField(Binding<std::string>::stored("secret"), "Token", true)));
    fields->addWidget(new ControlRow(QStringLiteral("Empty"), std::nullopt, Qt::Vertical,
                                     new ControlTextField(Binding<std::string>::stored(""), "Placeholder")));
    layout->addWidget(fields);

    auto* values = new ControlSection(QStringLiteral("Values"), std::nullopt);
    // The slider starts at 0.35 on a 0 to 1 range in steps of 0.05, with the unit string "s".
    values->addWidget(new ControlRow(QStringLiteral("Threshold"), std::nullopt, Qt::Horizontal,
                                     new ControlSlider(Binding<double>::stored(0.35), 0, 1, 0.05, "s", true, 2)));
    values->addWidget(new ControlRow(QStringLiteral("Repeat"), std::nullopt, Qt::Horizontal,
                                     new ControlStepper(Binding<std::int64_t>::stored(200), 0, 1000, 10, " ms", true, loop)));
    // The display style is written on this stepper's own scope, so only this stepper draws as a
    // drag track and the stepper in the row above keeps the default style.
    auto* track = new ControlStepper(Binding<std::int64_t>::stored(40), 0, 100, 10, "%", true, loop);
    EnvScope::on(track).write(env::stepperDisplayStyle, StepperDisplayStyle::dragTrack);
    values->addWidget(new ControlRow(QStringLiteral("Strength"), std::nullopt, Qt::Vertical, track));
    // The pill is given the control and command flags together with the key "k".
    values->addWidget(new ControlRow(QStringLiteral("Toggle shortcut"), std::nullopt, Qt::Horizontal,
                                     new ShortcutPill(platform::eventflags::control | platform::eventflags::command, "k")));
    layout->addWidget(values);
    // The stretch takes up the spare height of the 980-pixel root, so the sections keep their
    // natural heights and sit at the top.
    layout->addStretch(1);
}

}  // namespace

TEST(ControlForms, RenderForReviewInBothSchemes) {
    // Each pass builds its own appearance, root and loop, so nothing from the dark pass carries
    // into the light one.
    for (auto scheme : {platform::ColorScheme::dark, platform::ColorScheme::light}) {
        platform::SimulatedSystemAppearance appearance;
        appearance.setColorScheme(scheme);
        QWidget root;
        // The appearance is installed and the theme appended before fillPage runs, so every
        // control is created under the scheme it will be drawn in.
        installSystemAppearance(&root, appearance);
        root.setAutoFillBackground(true);
        // The window background follows the scheme, so the controls are seen against a matching
        // surface.
        root.setPalette(QPalette(scheme == platform::ColorScheme::dark ? QColor(30, 30, 34) : QColor(236, 236, 238)));
        EnvScope::on(&root).append(writes::appTheme(AppTheme::standard()));
        platform::VirtualMainLoop loop;
        fillPage(root, loop);
        root.resize(460, 980);
        const QString name = scheme == platform::ColorScheme::dark ? "forms-dark" : "forms-light";
        const QString path = reviewImagePath(name);
        // ASSERT ends the whole test on failure, so a failed dark render also skips the light
        // pass.
        ASSERT_TRUE(renderToPng(root, path));
        EXPECT_FALSE(QImage(path).isNull());
        // The value controls once more, larger.
        auto* values = root.findChildren<ControlSection*>().last();
        // The section's rectangle in root coordinates at scale 1, which is later multiplied to
        // match the large render.
        const QRect area(values->mapTo(&root, QPoint(0, 0)), values->size());
        const QImage large = renderWidget(root, 3.0);
        // Both corner and size are multiplied by the render scale. For example, a section at (24,
        // 600) measuring 412 by 200 becomes (72, 1800) measuring 1236 by 600 in the large image.
        EXPECT_TRUE(large.copy(QRect(area.topLeft() * 3, area.size() * 3)).save(reviewImagePath(name + "-values")));
    }
}


// Only the light scheme is rendered here; the point of this test is the interaction states, not
// the colours.
TEST(ControlForms, RenderActiveStatesForReview) {
    platform::SimulatedSystemAppearance appearance;
    platform::VirtualMainLoop loop;
    // FormWindow supplies a manual frame clock through the environment, which lets settle() below
    // run every animation to its end.
    componentkit::testing::FormWindow window;
    installSystemAppearance(&window.root, appearance);
    window.root.setAutoFillBackground(true);
    window.root.setPalette(QPalette(QColor(236, 236, 238)));
    auto* bar = window.add(new SearchBar(Binding<std::string>::stored("kitty"), "Search apps"));
    auto* field = window.add(new ControlTextField(Binding<std::string>::stored("typed"), "Name"));
    auto* slider = window.add(new ControlSlider(Binding<double>::stored(3), 0, 10, 1.0, std::nullopt, true, 0));
    auto* stepper = window.add(new ControlStepper(Binding<std::int64_t>::stored(5), 0, 10, 1, std::nullopt, true, loop));
    auto* track = new ControlStepper(Binding<std::int64_t>::stored(5), 0, 10, 1, std::nullopt, true, loop);
    EnvScope::on(track).write(env::stepperDisplayStyle, StepperDisplayStyle::dragTrack);
    window.add(track);
    // The toggle takes no keyboard focus, so only the bar and the field compete for it and the
    // toggle shows just its on state.
    window.add(new ControlToggle(Binding<bool>::stored(true)))->setFocusPolicy(Qt::NoFocus);
    window.root.resize(360, 360);
    // The window is activated before any setFocus call, because focus requests on an inactive
    // window do not take effect.
    window.activate();
    field->lineEdit()->setFocus();
    // The field is focused first and the bar second, so the field is caught in its just-left state
    // while the bar shows focus.
    bar->field()->setFocus();  // the bar focused, the field just left
    // The press lands at the centre of the slider's strip, so the slider moves to and holds a
    // pressed position there.
    QTest::mousePress(slider, Qt::LeftButton, {}, slider->stripRect().center().toPoint());
    QTest::mousePress(stepper->incrementButton(), Qt::LeftButton);
    // The press is three quarters across the track and 10 pixels down; on a 300-pixel track that
    // is x = 225.
    QTest::mousePress(track->track(), Qt::LeftButton, {}, QPoint(track->track()->width() * 3 / 4, 10));
    // Every animation started by the focus changes and presses runs to its end before the render.
    window.settle();
    ASSERT_TRUE(renderToPng(window.root, reviewImagePath("forms-states"), 3.0));
    // The stepper button is released only after rendering, so the image shows it held down.
    QTest::mouseRelease(stepper->incrementButton(), Qt::LeftButton);
}
