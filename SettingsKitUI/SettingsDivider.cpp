/*
 * Draws one horizontal line whose colour, thickness and insets come from environment tokens read
 * through an EnvReader. The look is rebuilt on every call, so sizeHint and paintEvent each pick up
 * current token values on the next layout or paint.
 */
#include "SettingsKitUI/SettingsDivider.h"

#include "ComponentKit/Painting.h"
#include "ComponentKit/Tokens.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace settingskitui {

using namespace componentkit;

SettingsDividerLook settingsDividerLook(double borderOpacity, double borderWidth, double horizontalPadding,
                                        double dividerPadding) {
    // The height follows from these values: a border width of 1 and a divider padding of 8 give a
    // height of 1 + 2 × 8 = 17.
    return {Color::primary().opacity(borderOpacity), borderWidth, horizontalPadding, dividerPadding};
}

SettingsDivider::SettingsDivider(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    env_ = new EnvReader(this);
}

SettingsDividerLook SettingsDivider::look() {
    return settingsDividerLook(env_->read(env::borderOpacity), env_->read(env::borderWidth),
                               env_->read(env::horizontalPadding), env_->read(env::dividerPadding));
}

QSize SettingsDivider::sizeHint() const {
    // look() is non-const because it reads the environment, so the const size hint casts constness
    // away to call it.
    const SettingsDividerLook current = const_cast<SettingsDivider*>(this)->look();
    const double height = current.height();
    // The width hint covers only the two insets, so a padding of 16 asks for 32. The Expanding
    // policy supplies the line's own length.
    const double width = 2 * current.insetH;
    // Whole points, rounded: 28.8 takes 29.
    return QSize(std::isfinite(width) ? int(std::lround(std::max(width, 0.0))) : 0,
                 std::isfinite(height) ? int(std::lround(std::max(height, 0.0))) : 0);
}

QSize SettingsDivider::minimumSizeHint() const { return sizeHint(); }

void SettingsDivider::paintEvent(QPaintEvent*) {
    const SettingsDividerLook current = look();
    // The negated comparison also skips a NaN thickness, not only zero or negative ones.
    if (!(current.thickness > 0)) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The line keeps its place from the top whatever height the layout gives the divider.
    const QRectF line(current.insetH, current.insetV, width() - 2 * current.insetH, current.thickness);
    // A widget no wider than its two insets paints nothing.
    if (line.width() <= 0) return;
    painter.fillRect(line, toQColor(current.color, ColorContext::read(*env_)));
}

}  // namespace settingskitui
