#pragma once

// Three looks that give standard controls the settings screens' appearance:
// - MetallicToggle: a 44 by 24 switch with a white thumb 10 points either side of centre;
//   its title, if any, is never shown;
// - SettingsActionButtonStyle: a regular or destructive action button, drawn exactly as the
//   component library's secondary or destructive button;
// - SettingsInputField: a plain line edit on a rounded fill with an inner border, its metrics
//   taken from the tokens, so a preset above it changes it.

#include "ComponentKit/Animator.h"
#include "ComponentKit/Binding.h"
#include "ComponentKit/Buttons/ButtonStyle.h"
#include "ComponentKit/Environment.h"
#include "ComponentKit/Look.h"
#include "ComponentKit/Tokens.h"

#include <QAbstractButton>
#include <QWidget>

class QLineEdit;

namespace settingskitui {

struct MetallicToggleStyle {
    static constexpr componentkit::Color kDefaultOnColor = componentkit::Color::rgb(0.3, 0.85, 0.4);
    // Every flip moves on this spring.
    static constexpr componentkit::Animation kAnimation = componentkit::Animation::spring(0.2, 0.7, 0);

    componentkit::Color toggleOnColor = kDefaultOnColor;
};

struct MetallicToggleLook {
    static constexpr double kTrackWidth = 44;
    static constexpr double kTrackHeight = 24;
    static constexpr double kCornerRadius = 16;  // bounded to half the height: round ends
    static constexpr double kThumbDiameter = 20;
    static constexpr double kThumbTravel = 10;
    static constexpr double kBorderWidth = 1;

    componentkit::Color trackFill;
    componentkit::Color thumbFill = componentkit::Color::white();
    componentkit::Shadow thumbShadow{componentkit::Color::black(0.15), 1, 0, 1};
    double thumbOffset = 0;  // from the track's centre, in points
    // The border's gradient, top to bottom, drawn inside the track's edge.
    componentkit::Color borderTop;
    componentkit::Color borderBottom = componentkit::Color::white(0.1);

    friend bool operator==(const MetallicToggleLook&, const MetallicToggleLook&) = default;
};

MetallicToggleLook metallicToggleLook(const MetallicToggleStyle& style, bool isOn);

class MetallicToggle final : public QAbstractButton {
    Q_OBJECT

public:
    explicit MetallicToggle(componentkit::Binding<bool> isOn, MetallicToggleStyle style = {},
                            QWidget* parent = nullptr);

    const MetallicToggleStyle& style() const { return style_; }
    MetallicToggleLook targetLook() const { return metallicToggleLook(style_, isOn_.get()); }
    // Where the thumb is drawn now, from the centre; it moves on the style's spring.
    double thumbOffset() const { return -MetallicToggleLook::kThumbTravel + 2 * MetallicToggleLook::kThumbTravel * on_.value(); }

    // Moves the switch to the bound value after someone else wrote it.
    void refresh();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    componentkit::Binding<bool> isOn_;
    MetallicToggleStyle style_;
    componentkit::EnvReader env_{this};
    componentkit::Animator on_;  // 0 off, 1 on
};

// Maps an action button onto the library's looks; it adds nothing of its own.
struct SettingsActionButtonStyle {
    enum class Variant { regular, destructive };

    Variant variant = Variant::regular;

    componentkit::ComponentButtonStyle buttonStyle() const;
    // The write that styles every button below it.
    componentkit::EnvChain writes() const;
    // Writes the style on `button` (or on a container of buttons).
    void apply(QWidget* button) const;
};

struct SettingsInputFieldTokens {
    double paddingH = componentkit::env::controlPaddingH.defaultValue;
    double paddingV = componentkit::env::controlPaddingV.defaultValue;
    double cornerRadius = componentkit::env::inlineCornerRadius.defaultValue;
    double fillOpacity = componentkit::env::fillOpacity.defaultValue;
    double borderOpacity = componentkit::env::borderOpacity.defaultValue;
    double borderWidth = componentkit::env::borderWidth.defaultValue;

    template <typename Reader>
    static SettingsInputFieldTokens read(Reader& reader) {
        using namespace componentkit;
        return {reader.read(env::controlPaddingH), reader.read(env::controlPaddingV),
                reader.read(env::inlineCornerRadius), reader.read(env::fillOpacity),
                reader.read(env::borderOpacity), reader.read(env::borderWidth)};
    }
    friend bool operator==(const SettingsInputFieldTokens&, const SettingsInputFieldTokens&) = default;
};

struct SettingsInputFieldLook {
    double paddingH = 0;
    double paddingV = 0;
    componentkit::ShapeLook background;
    componentkit::Font font = componentkit::Font::system(12, componentkit::FontWeight::regular);
    componentkit::Color textColor = componentkit::Color::primary().opacity(0.9);
    friend bool operator==(const SettingsInputFieldLook&, const SettingsInputFieldLook&) = default;
};

SettingsInputFieldLook settingsInputFieldLook(const SettingsInputFieldTokens& tokens);

// Hosts a line edit in the settings field look; the line edit draws no frame of its own.
class SettingsInputField final : public QWidget {
    Q_OBJECT

public:
    // Takes ownership of `field`.
    explicit SettingsInputField(QLineEdit* field, QWidget* parent = nullptr);

    QLineEdit* field() const { return field_; }
    SettingsInputFieldLook look() { return settingsInputFieldLook(SettingsInputFieldTokens::read(env_)); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyLook();

    QLineEdit* field_;
    componentkit::EnvReader env_;
};

}  // namespace settingskitui
