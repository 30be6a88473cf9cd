/*
 * Holds the helpers the form controls share: a translation lookup in the "Localizable" context, a
 * number that animates and repaints its widget, and a label that recomputes its look. The label
 * runs apply when its EnvReader reports a change; apply pushes font, colours and text into the
 * QLabel and asks for a new layout.
 */
#include "ComponentKit/Forms/FormSupport.h"

#include "ComponentKit/Painting.h"
#include "ComponentKit/QtFrameClock.h"

#include <QCoreApplication>
#include <QEvent>

namespace componentkit {

QString localized(const QString& key) {
    // translate takes a C string, so the UTF-8 bytes are held in a local that lives through the
    // call.
    const QByteArray utf8 = key.toUtf8();
    return QCoreApplication::translate("Localizable", utf8.constData());
}

WidgetMotion::WidgetMotion(QWidget* owner, double initial)
    : owner_(owner), animator_(frameClockFor(owner), initial) {
    animator_.setOnChange([owner](double) { owner->update(); });
}

void WidgetMotion::follow(double target, const Animation& animation) {
    // The targets are compared exactly; asking for the target already in motion returns early and
    // does not restart the animation.
    if (animator_.target() == target) return;
    // The widget may have moved under another clock since it was made.
    animator_.setClock(frameClockFor(owner_));
    animator_.animateTo(target, animation);
}

FormLabel::FormLabel(LookFunction look, double kerning, QWidget* parent)
    : QLabel(parent), lookFunction_(std::move(look)), kerning_(kerning) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    // The reader is parented to the label, and its callback recomputes everything from the current
    // tokens.
    env_ = new EnvReader(this, [this] { apply(); });
    apply();
}

QSize FormLabel::sizeHint() const {
    if (!wordWrap() || text().isEmpty()) return QLabel::sizeHint();
    const QMargins margins = contentsMargins();
    // Without Qt::TextWordWrap the bounding rect breaks only at newlines, so its width is that of
    // the longest line; heightForWidth then gives the height at that width.
    const int natural = fontMetrics().boundingRect(QRect(0, 0, QWIDGETSIZE_MAX, QWIDGETSIZE_MAX), Qt::TextExpandTabs, text()).width();
    const int width = natural + margins.left() + margins.right() + 1;
    return QSize(width, heightForWidth(width));
}

TextLook FormLabel::look() { return lookFunction_(*env_); }

void FormLabel::apply() {
    TextLook current = look();
    ColorContext colors = ColorContext::read(*env_);
    QFont font = toQFont(current.font);
    // A kerning of 0 leaves the font's own letter spacing untouched.
    if (kerning_ != 0) font.setLetterSpacing(QFont::AbsoluteSpacing, kerning_);
    setFont(font);
    QPalette palette = this->palette();
    QColor color = toQColor(current.color, colors);
    // Both text roles get the colour, so the label shows it whichever role the style paints with.
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    setPalette(palette);
    setText(toQString(current.text));
    // A new font or new text changes the size hint, so the layout is told to ask again.
    updateGeometry();
}

}  // namespace componentkit
