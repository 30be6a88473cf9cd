#include "SettingsKitUI/SettingsValueLabel.h"

#include "ComponentKit/Painting.h"
#include "ComponentKit/Tokens.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace settingskitui {

using namespace componentkit;

SettingsValueLabelLook settingsValueLabelLook(const std::string& text, double labelSize) {
    // The system face at the label size, no weight of its own. Its digits are of one width
    // already, which is all the monospaced-digit form asks.
    return {TextLook{text, Font::system(labelSize, FontWeight::regular), Color::secondary()}, true};
}

SettingsValueLabel::SettingsValueLabel(std::string text, QWidget* parent) : QWidget(parent), text_(std::move(text)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    env_ = new EnvReader(this);
    setAccessibleName(QString::fromStdString(text_));
    componentkit::adoptAccessibility(this);
}

SettingsValueLabelLook SettingsValueLabel::look() {
    return settingsValueLabelLook(text_, env_->read(env::typography).labelSize);
}

QString SettingsValueLabel::shownText() {
    const SettingsValueLabelLook current = look();
    return QFontMetricsF(toQFont(current.text.font))
        .elidedText(QString::fromStdString(current.text.text), Qt::ElideRight, width());
}

QSize SettingsValueLabel::sizeHint() const {
    const SettingsValueLabelLook current = const_cast<SettingsValueLabel*>(this)->look();
    QFontMetricsF metrics(toQFont(current.text.font));
    return QSize(int(std::ceil(metrics.horizontalAdvance(QString::fromStdString(current.text.text)))),
                 int(std::ceil(metrics.height())));
}

QSize SettingsValueLabel::minimumSizeHint() const {
    // Narrower than its text is fine: it then ends in an ellipsis.
    return QSize(0, sizeHint().height());
}

void SettingsValueLabel::paintEvent(QPaintEvent*) {
    const SettingsValueLabelLook current = look();
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(toQFont(current.text.font));
    painter.setPen(toQColor(current.text.color, ColorContext::read(*env_)));
    painter.drawText(QRectF(rect()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownText());
}

}  // namespace settingskitui
