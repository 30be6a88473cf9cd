/*
 * Draws and drives the card for one toast. Environment tokens become a look, and the look is laid
 * out into a symbol, wrapped message lines and an optional action label. These are painted with an
 * opacity and scale taken from two animators. appearance_ springs the card in on its first show
 * and out again on dismissal, while fade_ drops to zero only after leave(). A repeating step on
 * the manager's loop adds up unhovered time and dismisses the card at the toast's duration, and
 * each dismissal posts a delayed removal of the toast's id from the manager. Mouse handlers use
 * pressGlobal_, dragging_ and pressOnAction_ to tell a click, an action press and a downward drag
 * apart.
 */
#include "ComponentKit/Feedback/ToastItemView.h"

#include "ComponentKit/Painting.h"
#include "ComponentKit/Pickers/TextDrawing.h"
#include "ComponentKit/QtFrameClock.h"
#include "ComponentKit/SymbolRegistry.h"
#include "ComponentKit/Tokens.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

namespace componentkit {

namespace {

// The card's own constants; no token sets them.
constexpr double kMaxWidth = 360;
constexpr double kSymbolWidth = 16;
constexpr int kMessageLines = 2;
// At shown 0 the card sits this many points below its place and at this scale; toastPresentation
// blends both toward 0 offset and scale 1.
constexpr double kHiddenOffset = 40;
constexpr double kHiddenScale = 0.94;
constexpr Font kSymbolFont = Font::system(13, FontWeight::semibold);
constexpr Font kMessageFont = Font::system(13, FontWeight::regular);
constexpr Font kActionFont = Font::system(12, FontWeight::semibold);

// The elapsed time is counted in seconds, a tenth per step.
constexpr double kStepSeconds = 0.1;

}  // namespace

// Results of layoutContent, in the card's own coordinates: the symbol's column, the message block
// holding its pre-wrapped lines at lineHeight each, the action label's rect (empty without an
// action) and the card's total height.
struct ToastItemView::Content {
    QRectF symbol;
    QRectF message;
    QStringList lines;
    double lineHeight = 0;
    QRectF action;
    double height = 0;
};

ToastCardTokens ToastCardTokens::read(EnvReader& env) {
    ToastCardTokens t;
    t.cornerRadius = env(env::cornerRadius);
    t.borderOpacity = env(env::borderOpacity);
    t.borderWidth = env(env::borderWidth);
    t.horizontalPadding = env(env::horizontalPadding);
    t.controlPaddingV = env(env::controlPaddingV);
    t.tint = env(env::tintColor);
    t.palette = env(env::semanticPalette);
    t.spacing = env(env::spacing);
    t.motionAppear = env(env::motionSnappy);
    t.motionDismiss = env(env::motionFast);
    return t;
}

ToastCardLook toastCardLook(const ToastCardTokens& t, ToastStyle style, const std::string& message,
                            const std::optional<std::string>& actionLabel) {
    ToastCardLook look;
    look.card.cornerRadius = t.cornerRadius;
    look.card.fill = ShapeStyle(Material::ultraThin);
    look.card.stroke = StrokeLook{Color::primary().opacity(t.borderOpacity), t.borderWidth, StrokePlacement::inside};
    // Always the medium shadow, whatever the environment's shadow token says.
    look.card.shadow = Shadow::medium();
    look.paddingH = t.horizontalPadding;
    // Two points more than the control padding on each side, so a controlPaddingV of 6 gives 8
    // above and 8 below.
    look.paddingV = t.controlPaddingV + 2;
    look.gap = t.spacing.sm;
    look.maxWidth = kMaxWidth;
    look.symbol = std::string(toastIconName(style));
    look.symbolFont = kSymbolFont;
    look.symbolWidth = kSymbolWidth;
    look.accent = toastColor(style, t.palette, t.tint);
    look.message = TextLook{message, kMessageFont, Color::primary().opacity(0.9)};
    look.messageLines = kMessageLines;
    // The button text takes the accent, so an error toast's button is drawn in the palette's
    // destructive colour.
    if (actionLabel) look.action = TextLook{*actionLabel, kActionFont, look.accent};
    look.appear = t.motionAppear;
    look.dismiss = t.motionDismiss;
    return look;
}

ToastPresentation toastPresentation(double shown, double dragOffset) {
    ToastPresentation p;
    // With shown 0 the drag is ignored and the offset is 40; with shown 1 only the drag counts;
    // halfway with a drag of 10 gives 20 + 5 = 25. Only opacity is clamped, so a shown of 1.05
    // gives a scale of 0.94 + 0.06 × 1.05 = 1.003.
    p.offsetY = kHiddenOffset * (1 - shown) + dragOffset * shown;
    p.opacity = std::clamp(shown, 0.0, 1.0);
    p.scale = kHiddenScale + (1 - kHiddenScale) * shown;
    return p;
}

QStringList wrappedLines(const QString& text, const QFont& font, double width, int maxLines) {
    QStringList lines;
    // Empty text or a maxLines of zero or less gives no lines; the width is floored at 1 so the
    // layout always gets a positive width.
    if (text.isEmpty() || maxLines <= 0) return lines;
    width = std::max(width, 1.0);
    QString prepared = text;
    // Newlines become Unicode line separators, which QTextLayout treats as forced breaks inside
    // one paragraph; each returned piece has them stripped.
    prepared.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(prepared, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (lines.size() < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        // On the last allowed line, an end short of the text's size means more text follows, so
        // this line is elided rather than cut.
        const bool last = lines.size() == maxLines - 1;
        const int end = line.textStart() + line.textLength();
        if (last && end < prepared.size()) {
            // Text is left over: the last line shows as much as fits, then an ellipsis.
            QString rest = prepared.mid(line.textStart());
            rest.replace(QChar::LineSeparator, QLatin1Char(' '));
            const QFontMetricsF metrics(font);
            QString shown = metrics.elidedText(rest, Qt::ElideRight, width);
            if (shown == rest) {
                // It all fits on one line only because a line break was flattened.
                const QString ellipsis(QChar(0x2026));
                QString piece = prepared.mid(line.textStart(), line.textLength());
                piece.remove(QChar::LineSeparator);
                // The line's own piece is elided to the width minus one ellipsis, and an ellipsis
                // is appended if elidedText added none: "ok\nbye" with maxLines 1 gives "ok…".
                shown = metrics.elidedText(piece, Qt::ElideRight, width - metrics.horizontalAdvance(ellipsis));
                if (!shown.endsWith(ellipsis)) shown += ellipsis;
            }
            lines << shown;
            break;
        }
        // Any line before the last, or a last line that ends the text, is kept as laid out, minus
        // its separator.
        QString piece = prepared.mid(line.textStart(), line.textLength());
        piece.remove(QChar::LineSeparator);
        lines << piece;
    }
    layout.endLayout();
    return lines;
}

ToastItemView::ToastItemView(ToastManager& manager, Toast toast, QWidget* parent)
    : QWidget(parent), manager_(&manager), toast_(std::move(toast)), appearance_(frameClockFor(parent)),
      fade_(frameClockFor(parent), 1) {
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    // An environment change can alter the look and so the height, which is why it both repaints
    // and notifies the container.
    env_ = new EnvReader(this, [this] {
        update();
        presentationChanged();
    });
    appearance_.setOnChange([this](double) { presentationChanged(); });
    fade_.setOnChange([this](double) {
        presentationChanged();
        // When the fade settles at zero after leave(), gone_ is emptied before it is called, so it
        // runs at most once.
        if (!fade_.isAnimating() && fade_.value() <= 0 && gone_) std::exchange(gone_, nullptr)();
    });
}

ToastItemView::~ToastItemView() {
    // The callback is cleared first so the container hears nothing from a card being destroyed;
    // leftScreen(true) still schedules removal if a countdown was running.
    onPresentationChange_ = nullptr;
    leftScreen(true);
}

ToastCardLook ToastItemView::look() {
    std::optional<std::string> label;
    // A label without an action gives no button, as hasAction needs both.
    if (toast_.hasAction()) label = toast_.actionLabel;
    return toastCardLook(ToastCardTokens::read(*env_), toast_.style, toast_.message, label);
}

ToastPresentation ToastItemView::presentation() const {
    ToastPresentation p = toastPresentation(appearance_.value(), dragOffset_);
    // The leave fade multiplies into the appearance opacity, so either one at zero hides the card.
    p.opacity *= std::clamp(fade_.value(), 0.0, 1.0);
    return p;
}

// The action is placed at the right padding edge, and the message column shrinks by its width plus
// a gap. With width 300, paddingH 12, symbolWidth 16, gap 8 and an action 40 wide, the action
// spans 248–288 and the message spans 36–240.
ToastItemView::Content ToastItemView::layoutContent(const ToastCardLook& look, double width) const {
    Content c;
    const double inner = std::max(width - 2 * look.paddingH, 0.0);
    double messageLeft = look.paddingH + look.symbolWidth + look.gap;
    double messageRight = look.paddingH + inner;
    double actionHeight = 0;
    if (look.action) {
        const double actionWidth = std::ceil(textWidth(look.action->font, look.action->text));
        actionHeight = lineHeight(look.action->font);
        c.action = QRectF(messageRight - actionWidth, 0, actionWidth, actionHeight);
        messageRight -= actionWidth + look.gap;
    }
    const QFont messageFont = toQFont(look.message.font);
    c.lineHeight = QFontMetricsF(messageFont).height();
    c.lines = wrappedLines(QString::fromStdString(look.message.text), messageFont,
                           std::max(messageRight - messageLeft, 0.0), look.messageLines);
    const double messageHeight = c.lines.size() * c.lineHeight;
    const double symbolHeight = lineHeight(look.symbolFont);
    // The tallest of symbol, message block and action sets the content height; an empty message
    // adds zero, so the symbol's line height is the least it can be.
    const double content = std::max({symbolHeight, messageHeight, actionHeight});
    // Every item is centred vertically in the content's height.
    const double top = look.paddingV;
    c.symbol = QRectF(look.paddingH, top + (content - symbolHeight) / 2, look.symbolWidth, symbolHeight);
    c.message = QRectF(messageLeft, top + (content - messageHeight) / 2, std::max(messageRight - messageLeft, 0.0),
                       messageHeight);
    if (look.action) c.action.moveTop(top + (content - actionHeight) / 2);
    c.height = content + 2 * look.paddingV;
    return c;
}

// Rounded up so a fractional layout height is not cut off by the integer height.
int ToastItemView::cardHeight(int width) { return int(std::ceil(layoutContent(look(), width).height)); }

QRectF ToastItemView::actionRect() {
    const ToastCardLook current = look();
    if (!current.action) return {};
    // The current widget width is used, so the area matches what paintEvent draws at rest.
    QRectF area = layoutContent(current, width()).action;
    // The whole height of the card takes the button's clicks, as a plain button's label would
    // be hard to hit at 12 points.
    return QRectF(area.left() - current.gap / 2, 0, area.width() + current.gap / 2 + current.paddingH, height());
}

void ToastItemView::paintEvent(QPaintEvent*) {
    const ToastCardLook current = look();
    const ToastPresentation shown = presentation();
    const Content content = layoutContent(current, width());
    const ColorContext colors = ColorContext::read(*env_);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setOpacity(shown.opacity);
    const QRectF card(rect());
    // Translating to the bottom centre, scaling and translating back makes the card shrink toward
    // its bottom edge.
    painter.translate(card.center().x(), card.bottom());
    painter.scale(shown.scale, shown.scale);
    painter.translate(-card.center().x(), -card.bottom());

    ShapeLook face = current.card;
    face.shadow = Shadow::none();  // the container draws it below the card
    paintShape(painter, card, face, colors);

    const QColor accent = toQColor(current.accent, colors);
    // The symbol's square is its font size plus 2, capped by its column: a 13-point symbol gets 15
    // inside the 16-point column.
    const double side = std::min(current.symbolFont.size + 2, content.symbol.width());
    QRectF symbol(0, 0, side, side);
    symbol.moveCenter(content.symbol.center());
    SymbolRegistry::shared().paint(painter, symbol, current.symbol, accent);

    painter.setFont(toQFont(current.message.font));
    painter.setPen(toQColor(current.message.color, colors));
    for (int i = 0; i < content.lines.size(); ++i) {
        QRectF line(content.message.left(), content.message.top() + i * content.lineHeight, content.message.width(),
                    content.lineHeight);
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, content.lines[i]);
    }
    if (current.action) {
        painter.setFont(toQFont(current.action->font));
        QColor color = toQColor(current.action->color, colors);
        // While the left button is held on the action and has not become a drag, the label dims to
        // 60 % alpha as press feedback.
        if (pressOnAction_ && pressGlobal_ && !dragging_) color.setAlphaF(color.alphaF() * 0.6);
        painter.setPen(color);
        painter.drawText(content.action, Qt::AlignCenter | Qt::TextSingleLine,
                         QString::fromStdString(current.action->text));
    }
}

void ToastItemView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first show appears the card; showing it again after a hide does not restart the
    // spring or the countdown.
    if (!appeared_) appear();
}

void ToastItemView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A hide while the countdown runs dismisses the card; without a countdown nothing happens.
    leftScreen(false);
}

void ToastItemView::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    hovering_ = true;
}

void ToastItemView::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    hovering_ = false;
}

void ToastItemView::mousePressEvent(QMouseEvent* event) {
    // Ignored presses pass on to the parent, and a dismissing card starts no new gesture.
    if (event->button() != Qt::LeftButton || dismissing_) {
        event->ignore();
        return;
    }
    pressGlobal_ = event->globalPosition();
    dragging_ = false;
    pressOnAction_ = actionRect().contains(event->position());
    update();
}

void ToastItemView::mouseMoveEvent(QMouseEvent* event) {
    if (!pressGlobal_) return;
    const QPointF translation = event->globalPosition() - *pressGlobal_;
    // A press turns into a drag only once the pointer is 10 points from where it went down, in any
    // direction; until then the release is treated as a click.
    if (!dragging_ && std::hypot(translation.x(), translation.y()) >= kDragMinimum) {
        dragging_ = true;
        update();
    }
    if (!dragging_) return;
    // The card follows the pointer downwards only.
    dragOffset_ = std::max(0.0, translation.y());
    presentationChanged();
}

void ToastItemView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressGlobal_) return;
    const QPointF translation = event->globalPosition() - *pressGlobal_;
    const bool wasDragging = dragging_;
    // The action fires only when both the press and the release fall inside the action area.
    const bool onAction = pressOnAction_ && actionRect().contains(event->position());
    // Gesture state is cleared before any early return, so the next press starts fresh.
    pressGlobal_.reset();
    dragging_ = false;
    pressOnAction_ = false;
    if (dismissing_) return;
    if (wasDragging) {
        // Only vertical travel counts: 41 points down dismisses, while 40 points or a sideways
        // drag snaps the card back to offset 0.
        if (translation.y() > kDismissDrag) {
            // The card leaves from where the pointer let go of it.
            dismiss();
        } else {
            dragOffset_ = 0;
            presentationChanged();
        }
        return;
    }
    if (onAction) {
        performAction();
    } else if (rect().contains(event->position().toPoint())) {
        dismiss();
    }
    update();
}

void ToastItemView::appear() {
    appeared_ = true;
    shown_ = true;
    appearance_.setClock(frameClockFor(this));
    appearance_.animateTo(1, look().appear);
    startCountdown();
}

void ToastItemView::startCountdown() {
    elapsed_ = 0;
    // Zero, a negative duration and NaN all fail at once: the card goes straight away.
    if (!(elapsed_ < toast_.duration) || !manager_) {
        dismiss();
        return;
    }
    QPointer<ToastItemView> self(this);
    // The step holds only a guarded pointer, so a step that arrives after the card is destroyed
    // does nothing.
    countdown_ = manager_->loop().postRepeating(kStep, [self] {
        if (self) self->tick();
    });
}

void ToastItemView::tick() {
    // Only the hover state at the end of each step counts. The elapsed time is a sum of tenths
    // compared strictly, so 1 s takes eleven steps and 3 s thirty.
    if (!hovering_) elapsed_ += kStepSeconds;
    if (elapsed_ < toast_.duration) return;
    stopCountdown();
    dismiss();
}

void ToastItemView::stopCountdown() {
    // A second call finds the token empty and returns, so any path may stop the countdown more
    // than once.
    if (!countdown_) return;
    if (manager_) manager_->loop().cancel(countdown_);
    countdown_ = {};
}

void ToastItemView::leftScreen(bool destroying) {
    if (!countdown_) return;
    stopCountdown();
    if (destroying) {
        // While being destroyed, the card skips the dismiss animation and only schedules its
        // toast's removal.
        scheduleRemoval();
        return;
    }
    dismiss();
}

void ToastItemView::dismiss() {
    // Each dismissal posts another removal, and the manager ignores an id that is no longer
    // queued.
    stopCountdown();
    dismissing_ = true;
    shown_ = false;
    appearance_.setClock(frameClockFor(this));
    appearance_.animateTo(0, look().dismiss);
    scheduleRemoval();
}

void ToastItemView::performAction() {
    if (dismissing_) return;
    QPointer<ToastItemView> self(this);
    // Copied: the action may change the queue, and with it this card.
    if (auto action = toast_.action) action();
    // Dismisses only if the action left this card alive.
    if (self) dismiss();
}

void ToastItemView::leave(const Animation& motion, std::function<void()> gone) {
    // Only the first leave counts, so later calls keep the first motion and callback.
    if (leaving_) return;
    leaving_ = true;
    dismissing_ = true;
    shown_ = false;
    stopCountdown();
    // Dropping the press makes its release return early.
    pressGlobal_.reset();
    gone_ = std::move(gone);
    fade_.setClock(frameClockFor(this));
    fade_.animateTo(0, motion);
}

void ToastItemView::scheduleRemoval() {
    if (!manager_) return;
    QPointer<ToastManager> manager = manager_;
    const platform::Uuid id = toast_.id;
    // The callback captures only the id and a guarded manager, so it runs after the card is gone
    // and does nothing once the manager is gone.
    manager_->loop().postAfter(kRemovalDelay, [manager, id] {
        if (manager) manager->dismiss(id);
    });
}

void ToastItemView::presentationChanged() {
    update();
    // The container's callback follows each repaint so it can move the shadow and position with
    // the card.
    if (onPresentationChange_) onPresentationChange_();
}

}  // namespace componentkit
