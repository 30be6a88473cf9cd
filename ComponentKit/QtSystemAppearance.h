#pragma once

// The desktop's appearance as Qt sees it: the colour scheme from the style hints (or, on Qt
// before 6.5, from the palette's lightness), the accent from the palette's highlight, and
// reduced motion from the GTK or KDE animation settings. Changes of palette or theme are
// re-read and reported.

#include "Platform/SystemAppearance.h"

#include <QObject>

namespace componentkit {

class QtSystemAppearance final : public QObject, public platform::SystemAppearance {
    Q_OBJECT

public:
    // Needs the QGuiApplication; watches it for palette and theme changes.
    explicit QtSystemAppearance(QObject* parent = nullptr);

    platform::ColorScheme colorScheme() const override { return scheme_; }
    bool reduceMotion() const override { return reduceMotion_; }
    platform::RgbColor accentColor() const override { return accent_; }

    // Reads everything again; observers hear of it when anything changed.
    void reload();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    platform::ColorScheme scheme_ = platform::ColorScheme::light;
    bool reduceMotion_ = false;
    platform::RgbColor accent_ = kDefaultAccent;
};

}  // namespace componentkit
