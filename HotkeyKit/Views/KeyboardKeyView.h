#pragma once

// One key of a physical keyboard drawn as a small dark raised cap with a short label, up or
// pressed down. The unit the hotkey displays build their rows from. A change of `isPressed`
// animates; the colour scheme comes from the environment.
//
//   auto* cap = new KeyboardKeyView(QStringLiteral("⌘"), /*isModifier=*/true, /*isPressed=*/false);

#include "ComponentKit/Environment.h"
#include "ComponentKit/Forms/FormSupport.h"
#include "ComponentKit/Look.h"
#include "Platform/SystemAppearance.h"

#include <QWidget>

#include <string>
#include <string_view>

namespace hotkeykit {

// How the hotkey recorder shows a shortcut.
enum class HotkeyDisplayMode {
    symbols,       // one line of glyph text
    physicalKeys,  // key caps labelled with glyphs
    text,          // key caps labelled with short words
};

// Layers back to front: the base (the key's lower edge), the face with its rim and shadow,
// the label. All three are centred across the frame; the face's top is the frame's top.
struct KeyCapLook {
    double width = 0;        // of the frame and of every layer
    double height = 0;       // of the frame: 32 up, 30 pressed
    double faceHeight = 30;  // base and face
    double cornerRadius = 6;
    double baseOffsetY = 0;  // the base shows this far below the face
    componentkit::Color lowerTone;  // base fill, and the face gradient's bottom
    componentkit::Color upperTone;  // the face gradient's top
    componentkit::Color rimHighlight;  // the rim gradient's top
    componentkit::Color rimShade;      // its bottom
    double rimCornerRadius = 5;
    double rimWidth = 1;
    double rimInset = 2;
    componentkit::Shadow shadow;  // of the face
    componentkit::TextLook label;
    double labelOffsetY = 0;
    friend bool operator==(const KeyCapLook&, const KeyCapLook&) = default;
};

// 40 or 48 for a modifier (fewer than 4 characters or not), 30 or 38 for any other key (fewer
// than 2 or not). Characters are user-perceived characters.
double keyCapWidth(std::string_view label, bool isModifier);
// 13 up to 2 characters, 11 for 3 or 4, 10 from 5.
double keyCapFontSize(std::string_view label);

KeyCapLook keyCapLook(platform::ColorScheme scheme, std::string_view label, bool isModifier, bool isPressed);

class KeyboardKeyView final : public QWidget {
    Q_OBJECT

public:
    KeyboardKeyView(QString label, bool isModifier, bool isPressed, QWidget* parent = nullptr);

    QString label() const { return label_; }
    bool isModifier() const { return isModifier_; }
    bool isPressed() const { return isPressed_; }
    // Each change redraws; a change of `isPressed` moves there in 0.1 s, ease in and out.
    void setLabel(QString label);
    void setModifier(bool isModifier);
    void setPressed(bool isPressed);

    // The look of the present state, as the environment's scheme gives it.
    KeyCapLook look();
    // 0 up, 1 pressed; between the two while the press animates.
    double pressProgress() const { return press_.value(); }
    // Where the cap's frame (32 high up, 30 pressed, eased between) is drawn now.
    QRectF capFrame() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString label_;
    bool isModifier_;
    bool isPressed_;
    componentkit::EnvReader* env_;
    componentkit::WidgetMotion press_;
};

// Paints `up` mixed towards `pressed` by `t` (0 to 1) with its frame's top-left at the origin.
void paintKeyCap(QPainter& painter, const KeyCapLook& up, const KeyCapLook& pressed, double t,
                 const componentkit::ColorContext& colors);

}  // namespace hotkeykit
