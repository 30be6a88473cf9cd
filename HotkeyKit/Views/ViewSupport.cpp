/*
 * Supplies the control background for each colour scheme and TextItem, a fixed-size widget that
 * draws one line of text from a TextLook and ignores the mouse. setLook stores the new look and
 * asks for relayout only when the text or font changed, since only those two feed sizeHint.
 * paintEvent reads the colour context from the widget's EnvReader on every draw.
 */
#include "HotkeyKit/Views/ViewSupport.h"

#include "ComponentKit/Forms/FormSupport.h"
#include "ComponentKit/Painting.h"

#include <QFontMetricsF>
#include <QPainter>

namespace hotkeykit {

using namespace componentkit;

Color controlBackground(platform::ColorScheme scheme) {
    switch (scheme) {
        case platform::ColorScheme::light: return Color::white();
        case platform::ColorScheme::dark: return Color::grey(0.118);
    }
    // Reached only when scheme holds a value matching neither enumerator; it falls back to the
    // light colour.
    return Color::white();
}

TextItem::TextItem(QWidget* parent) : QWidget(parent) {
    env_ = new EnvReader(this);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TextItem::setLook(TextLook look) {
    if (look == look_) return;
    const bool resized = look.text != look_.text || !(look.font == look_.font);
    look_ = std::move(look);
    if (resized) updateGeometry();
    update();
}

QSize TextItem::sizeHint() const {
    QFontMetricsF metrics(toQFont(look_.font));
    return QSize(ceilPoints(metrics.horizontalAdvance(text())), ceilPoints(metrics.height()));
}

void TextItem::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(toQFont(look_.font));
    painter.setPen(toQColor(look_.color, ColorContext::read(*env_)));
    painter.drawText(QRectF(rect()), Qt::AlignCenter | Qt::TextSingleLine, text());
}

}  // namespace hotkeykit
