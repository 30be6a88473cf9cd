#pragma once

// Pieces the hotkey views share: platform text styles and colours that no token sets, and a
// line of plain text drawn from a TextLook.

#include "ComponentKit/Environment.h"
#include "ComponentKit/Look.h"
#include "Platform/SystemAppearance.h"

#include <QWidget>

namespace hotkeykit {

// The platform's text styles.
inline constexpr componentkit::Font kBodyFont = componentkit::Font::system(13, componentkit::FontWeight::regular);
inline constexpr componentkit::Font kCaptionFont = componentkit::Font::system(10, componentkit::FontWeight::regular);
inline constexpr componentkit::Font kCaption2Font = componentkit::Font::system(10, componentkit::FontWeight::regular);

// The platform's control background: white in the light scheme, near black in the dark.
componentkit::Color controlBackground(platform::ColorScheme scheme);

// One line of plain text; its colours resolve through the environment at paint time.
class TextItem final : public QWidget {
    Q_OBJECT

public:
    explicit TextItem(QWidget* parent = nullptr);

    const componentkit::TextLook& look() const { return look_; }
    // Redraws, and re-lays out when the size changes.
    void setLook(componentkit::TextLook look);
    QString text() const { return QString::fromStdString(look_.text); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    componentkit::TextLook look_;
    componentkit::EnvReader* env_;
};

}  // namespace hotkeykit
