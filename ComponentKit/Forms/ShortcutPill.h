#pragma once

// A read-only label for a keyboard shortcut: monospaced text on a lightly filled, thinly
// bordered rounded rectangle.

#include "ComponentKit/Environment.h"
#include "ComponentKit/Look.h"
#include "Platform/EventFlags.h"

#include <QWidget>

#include <string>

namespace componentkit {

struct ShortcutPillTokens {
    double inlineCornerRadius = 6;
    double borderWidth = 0.8;
    double borderOpacity = 0.08;
    double fillOpacity = 0.05;
    double paddingH = 10;
    double paddingV = 6;

    static ShortcutPillTokens read(EnvReader& env);
};

struct ShortcutPillLook {
    ShapeLook shape;
    TextLook text;
    double paddingH = 0;
    double paddingV = 0;
    friend bool operator==(const ShortcutPillLook&, const ShortcutPillLook&) = default;
};

ShortcutPillLook shortcutPillLook(const ShortcutPillTokens& tokens, const std::string& shortcut);

class ShortcutPill final : public QWidget {
    Q_OBJECT

public:
    // Shows `shortcut` exactly as given.
    explicit ShortcutPill(std::string shortcut, QWidget* parent = nullptr);
    // Shows the glyphs of `modifiers` and the upper-cased key.
    ShortcutPill(platform::EventFlags modifiers, std::string_view key, QWidget* parent = nullptr);

    const std::string& shortcut() const { return shortcut_; }
    ShortcutPillLook look();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string shortcut_;
    EnvReader* env_;
};

}  // namespace componentkit
