/*
 * Renders galleries of the picker controls and surface modifiers to PNG files for visual review,
 * and asserts only that each render is written. Each gallery installs a simulated system
 * appearance, a theme and a ManualFrameClock on a root widget, so animations advance only when the
 * test runs the clock. buildGallery lays out one example of each control and opens the dropdown.
 * The interaction-state test sends synthetic mouse and enter events to put controls into hover,
 * press and disabled states before rendering.
 */
#include "ComponentKit/AppTheme.h"
#include "ComponentKit/AppearanceBridge.h"
#include "ComponentKit/Pickers/ColorPickerRow.h"
#include "ComponentKit/Pickers/ControlDivider.h"
#include "ComponentKit/Pickers/ControlDropdown.h"
#include "ComponentKit/Pickers/ControlOptionPicker.h"
#include "ComponentKit/Pickers/ControlPicker.h"
#include "ComponentKit/RenderToPng.h"
#include "ComponentKit/Surfaces/ComponentsProxy.h"
#include "ComponentKit/TokenWrites.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>

#include <QLabel>
#include <QVBoxLayout>

using namespace componentkit;

namespace {

// Plain-text format keeps the caption from being parsed as rich text. The fixed size gives each
// surface example the same footprint.
QLabel* caption(const char* text) {
    auto* label = new QLabel(QString::fromUtf8(text));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setFixedSize(140, 40);
    return label;
}

// Every control of this folder in one column, for looking at.
void buildGallery(QWidget& root, ManualFrameClock& clock, platform::SystemAppearance& appearance) {
    // The appearance, the theme and the clock are all written on the root, so every control below
    // inherits them.
    installSystemAppearance(&root, appearance);
    EnvScope::on(&root).append(writes::appTheme(AppTheme::standard()));
    EnvScope::on(&root).write(env::frameClock, static_cast<FrameClock*>(&clock));
    root.setAutoFillBackground(true);
    auto* column = new QVBoxLayout(&root);
    column->setContentsMargins(16, 16, 16, 260);
    column->setSpacing(10);

    std::vector<std::string> modes{"Escape", "Layer", "Both"};
    auto describe = [](const std::string& s) { return s; };
    // Only "Escape" maps to a symbol, so the other segments are drawn with text alone.
    column->addWidget(new ControlPicker(Binding<std::string>::stored("Layer"), modes, describe,
                                        [](const std::string& s) -> std::optional<std::string> {
                                            if (s == "Escape") return "keyboard";
                                            return std::nullopt;
                                        }));
    auto* menuHost = new QWidget;
    // The menu style is written only on this host, so this picker shows as a menu while the one
    // above stays segmented.
    EnvScope::on(menuHost).write(env::pickerDisplayStyle, PickerDisplayStyle::menu);
    auto* menuRow = new QHBoxLayout(menuHost);
    menuRow->setContentsMargins(0, 0, 0, 0);
    menuRow->addWidget(new ControlPicker(Binding<std::string>::stored("Both"), modes, describe));
    menuRow->addStretch();
    column->addWidget(menuHost);
    column->addWidget(new ControlOptionPicker(
        Binding<std::string>::stored("Layer"), modes, [](const std::string& s) { return s + " mode"; },
        [](const std::string& s) { return s == "Escape" ? "keyboard" : s == "Layer" ? "square.stack.3d.up" : "gear"; }));
    column->addWidget(new ControlDivider(Qt::Horizontal));
    column->addWidget(new ColorPickerRow("Accent colour", Binding<Color>::stored(Color::rgb(0.9, 0.35, 0.2)), true));

    auto* surfaces = new QHBoxLayout;
    // The modifiers nest: filled wraps the caption, and bordered wraps that result.
    surfaces->addWidget(components(components(caption("bordered + filled")).filled(true, false)).bordered(std::nullopt, std::nullopt));
    surfaces->addWidget(components(caption("hoverable")).hoverable());
    surfaces->addWidget(components(caption("glass")).glass(GlassShape::roundedRect(12), VibrancyMaterial::hudWindow,
                                                           Color::systemBlue(), false));
    column->addLayout(surfaces);

    std::vector<int> numbers;
    for (int i = 0; i < 9; ++i) numbers.push_back(i);
    // Nine options starting at index 2. The labels count from 1, and odd values get the "star"
    // symbol.
    auto* dropdown = new ControlDropdown(Binding<int>::stored(2), numbers,
                                         [](const int& v) { return "Option number " + std::to_string(v + 1); },
                                         [](const int& v) { return v % 2 ? "star" : "gear"; });
    column->addWidget(dropdown);
    root.resize(460, 640);
    column->activate();
    // Opening the list starts an animation on the manual clock, and runUntilIdle brings it to its
    // end before rendering.
    dropdown->toggle();
    clock.runUntilIdle();
}

}  // namespace

TEST(PickerReview, RendersEveryControlInBothSchemes) {
    // Each scheme gets its own appearance, clock and root, so nothing carries over between the two
    // renders.
    for (auto scheme : {platform::ColorScheme::light, platform::ColorScheme::dark}) {
        platform::SimulatedSystemAppearance appearance;
        appearance.setColorScheme(scheme);
        ManualFrameClock clock;
        QWidget root;
        root.setPalette(QPalette(scheme == platform::ColorScheme::dark ? QColor(30, 30, 34) : QColor(236, 236, 236)));
        buildGallery(root, clock, appearance);
        QString name = scheme == platform::ColorScheme::dark ? QStringLiteral("pickers-dark") : QStringLiteral("pickers-light");
        ASSERT_TRUE(renderToPng(root, reviewImagePath(name)));
    }
}

namespace {

// A move carries no button, a press holds the left button, and any other type reports the left
// button with nothing held.
void mouseAt(QWidget* widget, QEvent::Type type, QPointF at) {
    Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

}  // namespace

// Hover, press, disabled and the platform glass, for looking at.
TEST(PickerReview, RendersInteractionStates) {
    platform::SimulatedSystemAppearance appearance;
    appearance.setColorScheme(platform::ColorScheme::dark);
    ManualFrameClock clock;
    QWidget root;
    root.setPalette(QPalette(QColor(30, 30, 34)));
    root.setAutoFillBackground(true);
    installSystemAppearance(&root, appearance);
    EnvScope::on(&root).write(env::frameClock, static_cast<FrameClock*>(&clock));
    auto* column = new QVBoxLayout(&root);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(14);

    std::vector<std::string> modes{"Escape", "Layer", "Both", "Neither"};
    auto* picker = new ControlPicker(Binding<std::string>::stored("Layer"), modes, [](const std::string& s) { return s; });
    column->addWidget(picker);
    auto* tiles = new ControlOptionPicker(Binding<std::string>::stored("Layer"), modes,
                                          [](const std::string& s) { return s; },
                                          [](const std::string&) { return std::string("star"); });
    column->addWidget(tiles);

    auto* surfaces = new QHBoxLayout;
    auto* hovered = components(caption("hovered")).hoverable();
    auto* disabled = components(caption("disabled")).hoverable();
    disabled->setEnabled(false);
    surfaces->addWidget(hovered);
    surfaces->addWidget(disabled);
    surfaces->addWidget(components(caption("shadowed")).shadowed(Shadow::medium()));
    column->addLayout(surfaces);

    auto* glasses = new QHBoxLayout;
    auto* platformGlassHost = new QWidget;
    auto* hostRow = new QHBoxLayout(platformGlassHost);
    hostRow->setContentsMargins(0, 0, 0, 0);
    // The simulated version is written only on this host, so only the first glass below sees
    // release 26.
    platform::SimulatedSystemVersion release26({26, 0, 0});
    EnvScope::on(platformGlassHost).write(env::systemVersion, static_cast<const platform::SystemVersion*>(&release26));
    hostRow->addWidget(components(caption("platform glass")).glass(GlassShape::rectangle(), VibrancyMaterial::popover,
                                                                   Color::systemRed(), true));
    glasses->addWidget(platformGlassHost);
    auto* background = new GlassBackground(GlassShape::capsule(), Color::systemGreen(), VibrancyMaterial::sidebar,
                                           VibrancyBlending::behindWindow);
    background->setFixedSize(140, 40);
    glasses->addWidget(background);
    glasses->addWidget(new ControlDivider(Qt::Vertical));
    glasses->addStretch();
    column->addLayout(glasses);

    std::vector<int> numbers{0, 1, 2};
    auto* dropdown = new ControlDropdown(Binding<int>::stored(0), numbers,
                                         [](const int& v) { return "Choice " + std::to_string(v + 1); });
    column->addWidget(dropdown);
    column->addStretch();
    root.resize(520, 520);
    column->activate();

    // Hovers the third segment and the first tile, then presses the fourth tile with no release so
    // it stays pressed for the render.
    mouseAt(picker, QEvent::MouseMove, picker->segmentRects()[2].center());
    mouseAt(tiles, QEvent::MouseMove, tiles->tileRects()[0].center());
    mouseAt(tiles, QEvent::MouseButtonPress, tiles->tileRects()[3].center());
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    // The same enter event goes to the enabled and the disabled surface, so the render shows both
    // side by side.
    QApplication::sendEvent(hovered, &enter);
    QApplication::sendEvent(disabled, &enter);
    dropdown->toggle();
    clock.runUntilIdle();
    // The list opens fully before a row is hovered, and the second run settles that hover's fade.
    dropdown->list()->hoverRow(1);
    clock.runUntilIdle();
    ASSERT_TRUE(renderToPng(root, reviewImagePath(QStringLiteral("picker-states"))));
}
