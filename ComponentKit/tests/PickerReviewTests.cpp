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

#include <QLabel>
#include <QVBoxLayout>

using namespace componentkit;

namespace {

QLabel* caption(const char* text) {
    auto* label = new QLabel(QString::fromUtf8(text));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setFixedSize(140, 40);
    return label;
}

// Every control of this folder in one column, for looking at.
void buildGallery(QWidget& root, ManualFrameClock& clock, platform::SystemAppearance& appearance) {
    installSystemAppearance(&root, appearance);
    EnvScope::on(&root).append(writes::appTheme(AppTheme::standard()));
    EnvScope::on(&root).write(env::frameClock, static_cast<FrameClock*>(&clock));
    root.setAutoFillBackground(true);
    auto* column = new QVBoxLayout(&root);
    column->setContentsMargins(16, 16, 16, 260);
    column->setSpacing(10);

    std::vector<std::string> modes{"Escape", "Layer", "Both"};
    auto describe = [](const std::string& s) { return s; };
    column->addWidget(new ControlPicker(Binding<std::string>::stored("Layer"), modes, describe,
                                        [](const std::string& s) -> std::optional<std::string> {
                                            if (s == "Escape") return "keyboard";
                                            return std::nullopt;
                                        }));
    auto* menuHost = new QWidget;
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
    surfaces->addWidget(components(components(caption("bordered + filled")).filled(true, false)).bordered(std::nullopt, std::nullopt));
    surfaces->addWidget(components(caption("hoverable")).hoverable());
    surfaces->addWidget(components(caption("glass")).glass(GlassShape::roundedRect(12), VibrancyMaterial::hudWindow,
                                                           Color::systemBlue(), false));
    column->addLayout(surfaces);

    std::vector<int> numbers;
    for (int i = 0; i < 9; ++i) numbers.push_back(i);
    auto* dropdown = new ControlDropdown(Binding<int>::stored(2), numbers,
                                         [](const int& v) { return "Option number " + std::to_string(v + 1); },
                                         [](const int& v) { return v % 2 ? "star" : "gear"; });
    column->addWidget(dropdown);
    root.resize(460, 640);
    column->activate();
    dropdown->toggle();
    clock.runUntilIdle();
}

}  // namespace

TEST(PickerReview, RendersEveryControlInBothSchemes) {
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
