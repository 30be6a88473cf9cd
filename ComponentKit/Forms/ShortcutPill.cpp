/*
 * Draws a keyboard shortcut's text centred in a rounded, lightly filled and bordered pill. Tokens
 * are read from the environment on every call to look(), so sizeHint and paintEvent both rebuild
 * the look from the current tokens and the stored string, and nothing is cached. The second
 * constructor only formats the modifiers and key through the platform's display-string function
 * and then delegates to the first.
 */
#include "ComponentKit/Forms/ShortcutPill.h"

#include "ComponentKit/Forms/FormSupport.h"
#include "ComponentKit/Painting.h"
#include "ComponentKit/Tokens.h"
#include "Platform/ShortcutText.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace componentkit {

ShortcutPillTokens ShortcutPillTokens::read(EnvReader& env) {
    // Positional initialisation: the values must follow the field order of ShortcutPillTokens,
    // corner radius first and vertical padding last.
    return {env(env::inlineCornerRadius), env(env::borderWidth),    env(env::borderOpacity),
            env(env::fillOpacity),        env(env::controlPaddingH), env(env::controlPaddingV)};
}

ShortcutPillLook shortcutPillLook(const ShortcutPillTokens& tokens, const std::string& shortcut) {
    ShortcutPillLook look;
    look.shape.cornerRadius = tokens.inlineCornerRadius;
    // The fill doubles the fill opacity and the stroke takes 1.5 times the border opacity, so the
    // defaults 0.05 and 0.08 give 0.1 and 0.12.
    look.shape.fill = Color::primary().opacity(tokens.fillOpacity * 2);
    look.shape.stroke = StrokeLook{Color::primary().opacity(tokens.borderOpacity * 1.5), tokens.borderWidth};
    look.text = {shortcut, Font::system(12, FontWeight::medium, FontDesign::monospaced), Color::primary().opacity(0.8)};
    look.paddingH = tokens.paddingH;
    look.paddingV = tokens.paddingV;
    return look;
}

ShortcutPill::ShortcutPill(std::string shortcut, QWidget* parent)
    : QWidget(parent), shortcut_(std::move(shortcut)), env_(new EnvReader(this)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

ShortcutPill::ShortcutPill(platform::EventFlags modifiers, std::string_view key, QWidget* parent)
    : ShortcutPill(platform::shortcutDisplayString(key, modifiers), parent) {}

ShortcutPillLook ShortcutPill::look() { return shortcutPillLook(ShortcutPillTokens::read(*env_), shortcut_); }

QSize ShortcutPill::sizeHint() const {
    // look() reads the environment and is not const, hence the cast. For text 40 points wide with
    // paddings 10 and 6, the hint is 60 wide and the font height plus 12 tall, each rounded up.
    ShortcutPillLook current = const_cast<ShortcutPill*>(this)->look();
    QFontMetricsF metrics(toQFont(current.text.font));
    const double width = metrics.horizontalAdvance(toQString(current.text.text)) + 2 * current.paddingH;
    const double height = metrics.height() + 2 * current.paddingV;
    return QSize(int(std::ceil(width)), int(std::ceil(height)));
}

void ShortcutPill::paintEvent(QPaintEvent*) {
    ShortcutPillLook current = look();
    ColorContext colors = ColorContext::read(*env_);
    QPainter painter(this);
    paintShape(painter, QRectF(rect()), current.shape, colors);
    painter.setFont(toQFont(current.text.font));
    painter.setPen(toQColor(current.text.color, colors));
    painter.drawText(QRectF(rect()), Qt::AlignCenter | Qt::TextSingleLine, toQString(current.text.text));
}

}  // namespace componentkit
