#pragma once

#include "ComponentKit/Painting.h"

// Pieces the form controls share: text lookup, plain-text labels that follow their tokens, and
// the interpolation used while a look animates from one state to another.

#include "ComponentKit/Animator.h"
#include "ComponentKit/Environment.h"
#include "ComponentKit/Look.h"

#include <QColor>
#include <QLabel>
#include <QString>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace componentkit {

// A title given as a plain string is a key of the application's default strings table; a key
// without a translation shows as itself.
QString localized(const QString& key);

inline QString toQString(const std::string& text) { return QString::fromStdString(text); }

// Layouts count whole pixels: a token in points rounded, or rounded up where nothing may be cut;
// negative and non-finite tokens count as 0.
inline int layoutPoints(double value) { return std::isfinite(value) ? int(std::lround(std::max(value, 0.0))) : 0; }
inline int ceilPoints(double value) { return std::isfinite(value) ? int(std::ceil(std::max(value, 0.0))) : 0; }

inline double mixValues(double a, double b, double t) { return a + (b - a) * t; }

// A number that moves towards its target on the frame clock above `owner` and repaints it on
// every step; setting the target it already has changes nothing.
class WidgetMotion {
public:
    explicit WidgetMotion(QWidget* owner, double initial = 0);

    void follow(double target, const Animation& animation);
    double value() const { return animator_.value(); }
    double target() const { return animator_.target(); }

private:
    QWidget* owner_;
    Animator animator_;
};

// A label of plain text whose font, colour and text come from a look computed from its
// tokens, again whenever one of them changes.
class FormLabel final : public QLabel {
    Q_OBJECT

public:
    using LookFunction = std::function<TextLook(EnvReader&)>;

    // `kerning` is extra space between letters, in points.
    explicit FormLabel(LookFunction look, double kerning = 0, QWidget* parent = nullptr);

    // The look as the label's tokens give it now.
    TextLook look();

    // Wrapped text asks for the width of its longest line, and wraps only when given less.
    QSize sizeHint() const override;

private:
    void apply();

    LookFunction lookFunction_;
    double kerning_;
    EnvReader* env_;
};

}  // namespace componentkit
