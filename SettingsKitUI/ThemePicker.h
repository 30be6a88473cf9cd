#pragma once

// Two ready-made settings rows over a ThemeManager:
// - SettingsThemePicker, the "Theme" row: one card per built-in theme, each with three colour
//   swatches and the theme's name. A click marks the card and sets that theme on the manager.
//   The marked card is the row's own state: it starts at Metallic whatever the manager holds,
//   and is never read back from it.
// - SettingsThemeExporter, the "Theme Actions" row: Export and Import only print a line (no
//   theme file exists); Reset puts the manager back on Metallic.

#include "ComponentKit/Animator.h"
#include "ComponentKit/Environment.h"
#include "ComponentKit/Look.h"
#include "ComponentKit/Tokens.h"
#include "Platform/StandardOutput.h"
#include "SettingsKitUI/SettingsTheme.h"

#include <QAbstractButton>
#include <QWidget>

#include <array>

namespace componentkit {
class Button;
}

namespace settingskitui {

class SettingsRow;
class ThemeManager;

struct ThemeCardTokens {
    double cornerRadius = componentkit::env::cornerRadius.defaultValue;
    double borderWidth = componentkit::env::borderWidth.defaultValue;
    double borderOpacity = componentkit::env::borderOpacity.defaultValue;
    double fillOpacity = componentkit::env::fillOpacity.defaultValue;
    componentkit::Color tintColor = componentkit::env::tintColor.defaultValue;
    componentkit::SpacingScale spacing = componentkit::env::spacing.defaultValue;

    template <typename Reader>
    static ThemeCardTokens read(Reader& reader) {
        using namespace componentkit;
        return {reader.read(env::cornerRadius), reader.read(env::borderWidth), reader.read(env::borderOpacity),
                reader.read(env::fillOpacity),  reader.read(env::tintColor),   reader.read(env::spacing)};
    }
    friend bool operator==(const ThemeCardTokens&, const ThemeCardTokens&) = default;
};

struct ThemeCardLook {
    static constexpr double kSwatchSize = 12;
    static constexpr double kSwatchGap = 2;
    static constexpr double kSwatchCornerRadius = 2;
    static constexpr double kStripBorderWidth = 1;

    componentkit::ShapeLook card;  // stroked inside
    double padding = 0;
    double gap = 0;  // between the strip and the name
    // primaryBackground, accentColor and primaryText of the card's theme.
    std::array<ThemeColor, 3> swatches;
    ThemeColor stripBorder;
    componentkit::TextLook name;

    double stripWidth() const { return 3 * kSwatchSize + 2 * kSwatchGap; }
    friend bool operator==(const ThemeCardLook&, const ThemeCardLook&) = default;
};

ThemeCardLook themeCardLook(const ThemeCardTokens& tokens, ThemeType type, bool selected);

// One theme's card; a plain button. A change of marking inside an animated transaction fades
// between the two looks with that transaction's animation.
class ThemeCard final : public QAbstractButton {
    Q_OBJECT

public:
    ThemeCard(ThemeType type, bool selected, QWidget* parent = nullptr);

    ThemeType type() const { return type_; }
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    ThemeCardLook look() { return themeCardLook(ThemeCardTokens::read(env_), type_, selected_); }
    // How far the marked look is blended in on screen, 0 to 1.
    double selectedAmount() const { return selectedAmount_.value(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ThemeType type_;
    bool selected_;
    mutable componentkit::EnvReader env_{this};
    componentkit::Animator selectedAmount_;
};

class SettingsThemePicker final : public QWidget {
    Q_OBJECT

public:
    explicit SettingsThemePicker(ThemeManager& manager, QWidget* parent = nullptr);

    ThemeType selectedTheme() const { return selected_; }
    // What a click on a card does.
    void choose(ThemeType type);

    ThemeCard* card(ThemeType type) const { return cards_[static_cast<std::size_t>(type)]; }
    SettingsRow* row() const { return row_; }

private:
    ThemeManager& manager_;
    ThemeType selected_ = ThemeType::metallic;
    std::array<ThemeCard*, 3> cards_{};
    SettingsRow* row_;
    componentkit::EnvReader env_{this};
};

class SettingsThemeExporter final : public QWidget {
    Q_OBJECT

public:
    SettingsThemeExporter(ThemeManager& manager, platform::StandardOutput& output, QWidget* parent = nullptr);

    componentkit::Button* exportButton() const { return export_; }
    componentkit::Button* importButton() const { return import_; }
    componentkit::Button* resetButton() const { return reset_; }
    SettingsRow* row() const { return row_; }

private:
    componentkit::Button* export_;
    componentkit::Button* import_;
    componentkit::Button* reset_;
    SettingsRow* row_;
};

}  // namespace settingskitui
