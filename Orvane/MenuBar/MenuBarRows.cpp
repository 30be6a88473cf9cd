/*
 * Implements the tray panel's row widgets: a hairline divider, a base row that tracks hover and
 * paints highlight, content and focus ring, a switch row bound to a boolean, a button row that
 * runs an action and may show a shortcut hint, and the update card drawn as a gradient. Each
 * widget reads its metrics and colours from the environment through the look functions at paint
 * and size time, so a theme or scheme change takes effect on the next repaint. Keys from every row
 * and the card go through handlePanelKey: Space or Enter runs the widget's own activation, plain
 * Up and Down walk the window's Tab chain. Changing a row's enabled state or flipping a switch
 * updates the focus policy and tells the accessibility layer which state changed.
 */
#include "Orvane/MenuBar/MenuBarRows.h"

#include "ComponentKit/Accessibility/ControlKeys.h"
#include "ComponentKit/Accessibility/FocusRing.h"
#include "ComponentKit/Painting.h"
#include "ComponentKit/SymbolRegistry.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace orvane::menubar {

using componentkit::ColorContext;
using componentkit::toQColor;
using componentkit::toQFont;

namespace {

// The full, unelided width of the text in the given font; the title box is sized from it so
// trailing content starts right after the title.
double textWidth(const componentkit::Font& font, const std::string& text) {
    return QFontMetricsF(toQFont(font)).horizontalAdvance(QString::fromStdString(text));
}

// The font's full line height; row and card heights are built from it.
double lineHeight(const componentkit::Font& font) { return QFontMetricsF(toQFont(font)).height(); }

void drawText(QPainter& painter, const QRectF& rect, const std::string& text, const componentkit::Font& font,
              const QColor& color, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter) {
    painter.setFont(toQFont(font));
    painter.setPen(color);
    // Text longer than its box is cut with an ellipsis at the right, so a long title never runs
    // into the switch or the shortcut hint.
    QString elided = QFontMetricsF(painter.font()).elidedText(QString::fromStdString(text), Qt::ElideRight, rect.width());
    painter.drawText(rect, int(alignment), elided);
}

// Enter and leave set the hover flag at once; true when the flag changed.
bool trackHover(QEvent* event, bool& hovered) {
    // Only a real change returns true, so a second Enter while already hovered asks for no
    // repaint; the assignment yields true.
    if (event->type() == QEvent::Enter && !hovered) return hovered = true;
    if (event->type() == QEvent::Leave && hovered) {
        hovered = false;
        return true;
    }
    return false;
}

}  // namespace

// Fills the panel's width; the height is fixed at what sizeHint asks.
MenuBarDivider::MenuBarDivider(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize MenuBarDivider::sizeHint() const {
    // sizeHint is const, but reading the environment goes through a non-const reader, hence the
    // cast. The height is a half-unit line plus xs spacing above and below, rounded up: with xs 4
    // that is ceil(8.5) = 9.
    auto spacing = const_cast<componentkit::EnvReader&>(env_).read(componentkit::env::spacing);
    return QSize(int(kPanelWidth), int(std::ceil(0.5 + 2 * spacing.xs)));
}

void MenuBarDivider::paintEvent(QPaintEvent*) {
    auto spacing = env_.read(componentkit::env::spacing);
    QPainter painter(this);
    // The line starts xs from the top, the space sizeHint reserved, and is inset md from both
    // sides.
    QRectF line(spacing.md, spacing.xs, width() - 2 * spacing.md, 0.5);
    painter.fillRect(line, toQColor(Color::foreground(Color::Level::quaternary), ColorContext::read(env_)));
}

MenuBarRow::MenuBarRow(std::string icon, std::string title, QWidget* parent)
    : QWidget(parent), ring_(new componentkit::FocusRing(this)), icon_(std::move(icon)), title_(std::move(title)) {
    // Asks Qt to track the pointer over the row; the highlight itself follows the Enter and Leave
    // events handled in event().
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Screen readers name the row by its title; setTitle keeps the two in step.
    setAccessibleName(QString::fromStdString(title_));
}

void MenuBarRow::setTitle(std::string title) {
    // An unchanged title causes neither a repaint nor a new accessible name.
    if (title == title_) return;
    title_ = std::move(title);
    setAccessibleName(QString::fromStdString(title_));
    update();
}

// A row that takes no input leaves the Tab order entirely, and focusNeighbour skips it too because
// it checks the Tab policy. Subclasses call this after setting their own enabled flag: in the base
// constructor the virtual rowEnabled would still answer the base's true.
void MenuBarRow::followEnabled() { setFocusPolicy(rowEnabled() ? Qt::TabFocus : Qt::NoFocus); }

namespace {

// The next (or previous) Tab stop of the row's window, as Tab would find it.
void focusNeighbour(QWidget* row, bool forward) {
    QWidget* candidate = row;
    // The walk is bounded at 1000 steps; reaching a null neighbour or coming back round to the row
    // itself ends it without moving focus.
    for (int guard = 0; guard < 1000; ++guard) {
        candidate = forward ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
        if (!candidate || candidate == row) return;
        // Only a stop that Tab itself would take: same window, a Tab focus policy, visible and
        // enabled. A hidden update card or a disabled row is passed over.
        if (candidate->window() == row->window() && (candidate->focusPolicy() & Qt::TabFocus) &&
            candidate->isVisible() && candidate->isEnabled()) {
            // The reason matches Tab or Backtab, so the new focus widget reacts as to a real Tab
            // press.
            candidate->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

}  // namespace

// Returns true when the key was used; the callers hand every other key to QWidget so it keeps its
// normal handling.
bool handlePanelKey(QWidget* row, QKeyEvent* event, const std::function<void()>& activate) {
    // Space or Enter, as the rows' header describes, runs the given activation.
    if (componentkit::isPressKey(event)) {
        activate();
        return true;
    }
    // Like the entries of a menu, the rows follow one another with the arrows too.
    const bool plain = event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
    if (plain && (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up)) {
        focusNeighbour(row, event->key() == Qt::Key_Down);
        return true;
    }
    return false;
}

void MenuBarRow::keyPressEvent(QKeyEvent* event) {
    // The base activate does nothing; the switch and button rows override it.
    if (!handlePanelKey(this, event, [this] { activate(); })) QWidget::keyPressEvent(event);
}

bool MenuBarRow::event(QEvent* event) {
    // The hover flag is updated before Qt's own handling, and a repaint is asked for only when it
    // changed.
    if (trackHover(event, hovered_)) update();
    return QWidget::event(event);
}

QSize MenuBarRow::sizeHint() const {
    // Measured from the enabled look at rest, so hovering or disabling a row can never change the
    // height it asks for.
    RowLook l = rowLook(MenuBarTokens::read(const_cast<componentkit::EnvReader&>(env_)), false, true);
    // The switch height is counted for every row, button rows included, so all rows share one
    // height; for example a 16-unit title line against the 15-unit switch gives 16 plus 6 padding
    // twice, 28.
    double content = std::max({lineHeight(l.titleFont), lineHeight(l.iconFont), MenuBarToggleRow::kSwitchSize.height()});
    return QSize(int(kPanelWidth), int(std::ceil(content + 2 * l.paddingV)));
}

void MenuBarRow::paintEvent(QPaintEvent*) {
    RowLook l = look();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The opacity stays set for everything painted after it, so a disabled row dims its highlight,
    // content and focus ring alike.
    painter.setOpacity(l.opacity);
    // The highlight is inset horizontally by insetH but spans the full height.
    QRectF highlight = QRectF(rect()).adjusted(l.insetH, 0, -l.insetH, 0);
    // At rest the highlight opacity is zero and the fill is skipped.
    if (l.highlightOpacity > 0) {
        componentkit::fillRoundedRect(painter, highlight, l.highlightRadius,
                                      toQColor(Color::primary().opacity(l.highlightOpacity), ColorContext::read(env_)));
    }
    // The content box is the highlight shrunk by the paddings on each side.
    paintContent(painter, l, highlight.adjusted(l.paddingH, l.paddingV, -l.paddingH, -l.paddingV));
    // The ring is drawn last so it sits over the content, following the highlight's corner radius.
    ring_->paint(painter, highlight, l.highlightRadius);
}

QRectF MenuBarRow::paintIconAndTitle(QPainter& painter, const RowLook& l, const QRectF& content, const QColor& iconColor,
                                     const QColor& color) {
    // The icon gets a fixed-width column, so titles line up across rows whatever the glyph.
    QRectF icon(content.left(), content.top(), l.iconWidth, content.height());
    // The glyph is two units larger than the icon font's size but never taller than the content,
    // and is centred in its column.
    double glyph = std::min(l.iconFont.size + 2, content.height());
    componentkit::SymbolRegistry::shared().paint(
        painter, QRectF(icon.center().x() - glyph / 2, icon.center().y() - glyph / 2, glyph, glyph), icon_, iconColor);
    // What is right of the icon column after one spacing.
    QRectF rest(icon.right() + l.spacing, content.top(), content.right() - icon.right() - l.spacing, content.height());
    // The box gets one unit more than the measured width, so sub-unit rounding does not elide a
    // title that fits; it is capped at the space left, so a long title elides instead.
    double titleWidth = std::min(textWidth(l.titleFont, title_) + 1, rest.width());
    drawText(painter, QRectF(rest.left(), rest.top(), titleWidth, rest.height()), title_, l.titleFont, color);
    // What the title leaves after one more spacing, never of negative width; for example 200 units
    // left, a 120-unit title and spacing 8 leave 72.
    return QRectF(rest.left() + titleWidth + l.spacing, rest.top(), std::max(0.0, rest.width() - titleWidth - l.spacing),
                  rest.height());
}

MenuBarToggleRow::MenuBarToggleRow(std::string icon, std::string title, componentkit::Binding<bool> isOn, bool isEnabled,
                                   QWidget* parent)
    : MenuBarRow(std::move(icon), std::move(title), parent), isOn_(std::move(isOn)), enabled_(isEnabled) {
    // Called here rather than in the base constructor, where rowEnabled would still answer true.
    followEnabled();
    // Hooks the role, states and actions below into the accessibility layer.
    componentkit::adoptAccessibility(this);
}

void MenuBarToggleRow::addAccessibleStates(QAccessible::State& state) {
    state.checkable = true;
    state.checked = isOn_.get();
    // A disabled state set elsewhere is kept; a disabled row adds it.
    state.disabled = state.disabled || !enabled_;
}

QStringList MenuBarToggleRow::accessibleActionNames() {
    // A disabled switch offers no action, so readers announce no toggle that would do nothing.
    if (!enabled_) return {};
    return {QAccessibleActionInterface::toggleAction()};
}

void MenuBarToggleRow::activate() {
    // The same guard as the mouse path, so a key press or an accessibility action also leaves a
    // disabled switch alone.
    if (!enabled_) return;
    // The flip goes through the binding; the row keeps no copy of the value and reads it back
    // through the binding on each paint.
    isOn_.set(!isOn_.get());
    update();
    QAccessible::State changed;
    // Only the checked flag is marked, telling readers which state changed.
    changed.checked = true;
    componentkit::notifyAccessibleState(this, changed);
}

void MenuBarToggleRow::setOnBinding(componentkit::Binding<bool> isOn) {
    // A new binding may show a different value, so the row repaints and reports the checked state
    // as changed whether or not it differs.
    isOn_ = std::move(isOn);
    update();
    QAccessible::State changed;
    changed.checked = true;
    componentkit::notifyAccessibleState(this, changed);
}

void MenuBarToggleRow::setRowEnabled(bool enabled) {
    // An unchanged value causes no repaint and no notice.
    if (enabled == enabled_) return;
    enabled_ = enabled;
    followEnabled();
    update();
    QAccessible::State changed;
    changed.disabled = true;
    componentkit::notifyAccessibleState(this, changed);
}

QRectF MenuBarToggleRow::switchRect() {
    RowLook l = look();
    // The same content box paintEvent builds: highlight inset plus padding. For a 280-wide row
    // with insetH 4 and paddingH 12 the content ends at 264, so the 26-wide switch spans 238 to
    // 264, vertically centred.
    QRectF content = QRectF(rect()).adjusted(l.insetH + l.paddingH, l.paddingV, -l.insetH - l.paddingH, -l.paddingV);
    return QRectF(content.right() - kSwitchSize.width(), content.center().y() - kSwitchSize.height() / 2,
                  kSwitchSize.width(), kSwitchSize.height());
}

void MenuBarToggleRow::paintContent(QPainter& painter, const RowLook& l, const QRectF& content) {
    ColorContext colors = ColorContext::read(env_);
    // The switch's icon is secondary; only the title is primary.
    paintIconAndTitle(painter, l, content.adjusted(0, 0, -kSwitchSize.width() - l.spacing, 0),
                      toQColor(Color::secondary(), colors), toQColor(Color::primary(), colors));
    // The platform's small switch: an accent track when on, a grey one when off, a white knob.
    QRectF track = switchRect();
    bool on = isOn_.get();
    painter.setPen(Qt::NoPen);
    painter.setBrush(on ? toQColor(Color::accent(), colors) : toQColor(Color::foreground(Color::Level::tertiary), colors));
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    // The knob is 3 units smaller than the track, leaving 1.5 on each side: a 15-unit track gives
    // a 12-unit knob.
    double knob = track.height() - 3;
    double x = on ? track.right() - 1.5 - knob : track.left() + 1.5;
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(x, track.top() + 1.5, knob, knob));
}

void MenuBarToggleRow::mouseReleaseEvent(QMouseEvent* event) {
    // Only a left release inside the switch toggles; a click on the title does nothing, and the
    // base handler still runs.
    if (enabled_ && event->button() == Qt::LeftButton && switchRect().contains(event->position())) activate();
    QWidget::mouseReleaseEvent(event);
}

MenuBarButtonRow::MenuBarButtonRow(std::string icon, std::string title, std::optional<std::string> shortcut, Color tint,
                                   std::function<void()> action, QWidget* parent)
    : MenuBarRow(std::move(icon), std::move(title), parent),
      shortcut_(std::move(shortcut)),
      tint_(tint),
      action_(std::move(action)) {
    // The whole row takes clicks, so the pointer shows it.
    setCursor(Qt::PointingHandCursor);
    // Readers hear the shortcut as the row's description.
    if (shortcut_) setAccessibleDescription(QString::fromStdString(*shortcut_));
    // enabled_ starts true, so a new button row is a Tab stop.
    followEnabled();
    componentkit::adoptAccessibility(this);
}

QStringList MenuBarButtonRow::accessibleActionNames() {
    if (!enabled_) return {};
    return {QAccessibleActionInterface::pressAction()};
}

void MenuBarButtonRow::setRowEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    followEnabled();
    update();
    QAccessible::State changed;
    changed.disabled = true;
    componentkit::notifyAccessibleState(this, changed);
}

void MenuBarButtonRow::click() {
    // A row without an action does nothing when clicked.
    if (enabled_ && action_) action_();
}

void MenuBarButtonRow::paintContent(QPainter& painter, const RowLook& l, const QRectF& content) {
    ColorContext colors = ColorContext::read(env_);
    // Unlike the switch row, icon and title share one tint.
    const QColor tint = toQColor(tint_, colors);
    QRectF trailing = paintIconAndTitle(painter, l, content, tint, tint);
    // The hint is right-aligned in what the title leaves and elides when there is no room.
    if (shortcut_) {
        drawText(painter, trailing, *shortcut_, l.hintFont, toQColor(l.hintColor, colors),
                 Qt::AlignRight | Qt::AlignVCenter);
    }
}

void MenuBarButtonRow::mouseReleaseEvent(QMouseEvent* event) {
    // Any left release inside the row counts; click() itself skips a disabled row.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) click();
    QWidget::mouseReleaseEvent(event);
}

MenuBarUpdateActionCard::MenuBarUpdateActionCard(std::string version, bool isCritical, std::function<void()> action,
                                                 QWidget* parent)
    : QWidget(parent),
      version_(std::move(version)),
      critical_(isCritical),
      action_(std::move(action)),
      ring_(new componentkit::FocusRing(this)) {
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The card is always a Tab stop; while hidden, Tab and focusNeighbour pass over it as
    // invisible.
    setFocusPolicy(Qt::TabFocus);
    // Called before adoptAccessibility so the first name is already set.
    describe();
    componentkit::adoptAccessibility(this);
}

void MenuBarUpdateActionCard::describe() {
    // Without an update the card is hidden and says nothing, not " is ready to install".
    UpdateCardLook l = look();
    // An empty version means no update to announce.
    setAccessibleName(version_.empty() ? QString() : QString::fromStdString(l.title));
    setAccessibleDescription(version_.empty() ? QString() : QString::fromStdString(l.subtitle));
}

void MenuBarUpdateActionCard::keyPressEvent(QKeyEvent* event) {
    if (!handlePanelKey(this, event, [this] { click(); })) QWidget::keyPressEvent(event);
}

void MenuBarUpdateActionCard::setUpdate(std::string version, bool isCritical) {
    version_ = std::move(version);
    critical_ = isCritical;
    describe();
    // The look depends on the version and the critical flag, so the size is asked again and the
    // card repainted.
    updateGeometry();
    update();
}

bool MenuBarUpdateActionCard::event(QEvent* event) {
    if (trackHover(event, hovered_)) update();
    return QWidget::event(event);
}

QSize MenuBarUpdateActionCard::sizeHint() const {
    // Reading the look goes through the environment reader, which needs a non-const object.
    UpdateCardLook l = const_cast<MenuBarUpdateActionCard*>(this)->look();
    double spacing = MenuBarTokens::read(const_cast<componentkit::EnvReader&>(env_)).spacing.nano;
    // Title line, nano spacing, subtitle line; then padding and inset twice each, the same
    // stacking paintEvent draws.
    double text = lineHeight(l.titleFont) + spacing + lineHeight(l.subtitleFont);
    return QSize(int(kPanelWidth), int(std::ceil(text + 2 * l.paddingV + 2 * l.insetV)));
}

void MenuBarUpdateActionCard::paintEvent(QPaintEvent*) {
    UpdateCardLook l = look();
    MenuBarTokens tokens = MenuBarTokens::read(env_);
    ColorContext colors = ColorContext::read(env_);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The card is inset on all sides; the gradient runs along its diagonal from top left to bottom
    // right.
    QRectF card = QRectF(rect()).adjusted(l.insetH, l.insetV, -l.insetH, -l.insetV);
    QLinearGradient gradient(card.topLeft(), card.bottomRight());
    gradient.setColorAt(0, toQColor(l.gradientStart, colors));
    gradient.setColorAt(1, toQColor(l.gradientEnd, colors));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawPath(componentkit::roundedRectPath(card, l.cornerRadius));

    QRectF content = card.adjusted(l.paddingH, l.paddingV, -l.paddingH, -l.paddingV);
    double symbol = l.symbolFont.size;
    // The symbol is a square sized by the symbol font, at the content's right edge and vertically
    // centred.
    QRectF symbolRect(content.right() - symbol, content.center().y() - symbol / 2, symbol, symbol);
    componentkit::SymbolRegistry::shared().paint(painter, symbolRect, "arrow.down.circle.fill", Qt::white);
    // The text column ends sm before the symbol.
    QRectF text = content.adjusted(0, 0, -symbol - tokens.spacing.sm, 0);
    double titleHeight = lineHeight(l.titleFont);
    drawText(painter, QRectF(text.left(), text.top(), text.width(), titleHeight), l.title, l.titleFont, Qt::white);
    // The subtitle sits a nano spacing under the title, as sizeHint counted.
    drawText(painter, QRectF(text.left(), text.top() + titleHeight + tokens.spacing.nano, text.width(), lineHeight(l.subtitleFont)),
             l.subtitle, l.subtitleFont, Qt::white);
    ring_->paint(painter, card, l.cornerRadius);
}

void MenuBarUpdateActionCard::mouseReleaseEvent(QMouseEvent* event) {
    // A release that ends outside the card, after dragging away, runs nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) click();
    QWidget::mouseReleaseEvent(event);
}

}  // namespace orvane::menubar
