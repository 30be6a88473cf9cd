/*
 * Draws a horizontal slider bound to a double: a rounded track, a filled part up to the thumb, a
 * thumb that grows while hovered or dragged, and an optional value label boxed at the trailing
 * edge. Mouse drags write into dragValue_, which is displayed while dragging and written to the
 * binding only when the drag ends. Keys and the accessibility interface write to the binding at
 * once. The look comes from controlSliderLook, recomputed from the environment tokens on each
 * call. Two springs on the frame clock animate hover and drag growth, and each repaints on change.
 */
#include "ComponentKit/Forms/ControlSlider.h"

#include "ComponentKit/Accessibility/FocusRing.h"

#include "ComponentKit/Forms/FormSupport.h"
#include "ComponentKit/Painting.h"
#include "ComponentKit/QtFrameClock.h"
#include "ComponentKit/Tokens.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <charconv>

namespace componentkit {

namespace {

// The fixed height of the track area, used by the look, the strip rect and the size hint.
constexpr double kStripHeight = 22;

// A monospaced design keeps digits at equal widths, so the label's width holds steady as the value
// changes.
Font labelFont(const TypographyScale& typography) {
    return Font::system(typography.labelSize, FontWeight::medium, FontDesign::monospaced);
}

}  // namespace

// Uses fixed notation with precision clamped to 0..100. For example, 0.5 with precision 2 and unit
// "px" gives "0.50 px". If to_chars fails, the number part is empty and only the space and unit
// remain.
std::string sliderValueText(double value, int precision, const std::optional<std::string>& unit) {
    char buffer[512];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed,
                                      std::clamp(precision, 0, 100));
    std::string text = error == std::errc() ? std::string(buffer, end) : std::string();
    if (unit) {
        text += ' ';
        text += *unit;
    }
    return text;
}

ControlSliderTokens ControlSliderTokens::read(EnvReader& env) {
    ControlSliderTokens t;
    t.borderOpacity = env(env::borderOpacity);
    t.borderWidth = env(env::borderWidth);
    t.fillOpacity = env(env::fillOpacity);
    t.inlineCornerRadius = env(env::inlineCornerRadius);
    t.inlinePaddingH = env(env::inlinePaddingH);
    t.inlinePaddingV = env(env::inlinePaddingV);
    t.spacing = env(env::spacing);
    // animation takes motionFast, while the drag and hover springs read motionInteractive on their
    // own.
    t.animation = env(env::motionFast);
    t.motionInteractive = env(env::motionInteractive);
    t.style = env(env::sliderDisplayStyle);
    t.trackHeight = env(env::trackHeight);
    t.thumbHeight = env(env::thumbHeight);
    t.typography = env(env::typography);
    return t;
}

ControlSliderLook controlSliderLook(const ControlSliderTokens& t, bool dragging, bool hovering,
                                    const std::optional<std::string>& labelText) {
    ControlSliderLook look;
    look.stripHeight = kStripHeight;
    const bool compact = t.style == SliderDisplayStyle::compact;
    // The compact style shrinks the track by 1 with a floor of 2, and the thumb by 4 with a floor
    // of 10. For example, trackHeight 4 gives 3, thumbHeight 12 gives 10 and thumbHeight 20 gives
    // 16.
    look.trackThickness = compact ? std::max(2.0, t.trackHeight - 1) : t.trackHeight;
    look.thumbHeight = compact ? std::max(10.0, t.thumbHeight - 4) : t.thumbHeight;
    // For example, borderOpacity 0.08 gives a track at 0.28 opacity.
    look.trackColor = Color::primary().opacity(t.borderOpacity * 3.5);
    // The minimal style gets no filled part.
    if (t.style != SliderDisplayStyle::minimal) look.filledColor = Color::primary().opacity(0.6);
    look.thumbColor = Color::primary();
    look.thumbShadow = dragging ? Shadow{Color::black(0.3), 4, 0, 1} : Shadow{Color::black(0.15), 2, 0, 1};
    // These are only the end points. paintEvent computes the same figures from the springs instead
    // of reading these fields.
    look.thumbScaleX = dragging ? 1.3 : hovering ? 1.1 : 1.0;
    look.thumbScaleY = dragging ? 1.1 : hovering ? 1.05 : 1.0;
    look.gap = t.spacing.sm;
    if (labelText) look.label = TextLook{*labelText, labelFont(t.typography), Color::secondary()};
    look.labelMinTextWidth = t.spacing.xl;
    look.labelPaddingH = t.inlinePaddingH;
    look.labelPaddingV = t.inlinePaddingV;
    look.labelShape.cornerRadius = t.inlineCornerRadius;
    look.labelShape.fill = Color::primary().opacity(t.fillOpacity);
    look.labelShape.stroke = StrokeLook{Color::primary().opacity(t.borderOpacity), t.borderWidth};
    return look;
}

ControlSlider::ControlSlider(Binding<double> value, double lower, double upper, std::optional<double> step,
                             std::optional<std::string> unit, bool showValue, int precision, QWidget* parent)
    : QWidget(parent),
      value_(std::move(value)),
      lower_(lower),
      upper_(upper),
      step_(step),
      unit_(std::move(unit)),
      showValue_(showValue),
      precision_(precision),
      env_(new EnvReader(this)),
      dragValue_(value_.get()),
      dragMotion_(frameClockFor(this)),
      hoverMotion_(frameClockFor(this)) {
    // Needed so hover changes arrive without a button held.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    dragMotion_.setOnChange([this](double) { update(); });
    hoverMotion_.setOnChange([this](double) { update(); });
    setFocusPolicy(Qt::StrongFocus);
    ring_ = new FocusRing(this);
    adoptAccessibility(this);
}

void ControlSlider::keyPressEvent(QKeyEvent* event) {
    // During a drag, or with an empty or inverted range, keys go to the default handler.
    if (dragging_ || !(upper_ > lower_)) {
        QWidget::keyPressEvent(event);
        return;
    }
    constexpr double kStepsWithoutStep = 100;
    constexpr double kPageSteps = 10;
    // Without a positive step, one key step is a hundredth of the range. For 0..50 that is 0.5,
    // and PageUp moves 5.
    const double step = step_ && *step_ > 0 ? *step_ : (upper_ - lower_) / kStepsWithoutStep;
    // Any Control, Alt or Meta modifier sends the key to the default handler; Shift alone does
    // not.
    const bool plain = (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == 0;
    const double value = value_.get();
    std::optional<double> next;
    switch (plain ? event->key() : 0) {
        case Qt::Key_Right:
        case Qt::Key_Up: next = value + step; break;
        case Qt::Key_Left:
        case Qt::Key_Down: next = value - step; break;
        case Qt::Key_PageUp: next = value + kPageSteps * step; break;
        case Qt::Key_PageDown: next = value - kPageSteps * step; break;
        case Qt::Key_Home: next = lower_; break;
        case Qt::Key_End: next = upper_; break;
        default: QWidget::keyPressEvent(event); return;
    }
    // The result is clamped. An unchanged value writes nothing and sends no notification, so End
    // at the top does nothing.
    const double kept = std::clamp(*next, lower_, upper_);
    if (kept == value) return;
    value_.set(kept);
    update();
    notifyAccessibleValue(this);
}

QString ControlSlider::accessibleValueText() { return toQString(valueText()); }

std::optional<AccessibleRange> ControlSlider::accessibleRange() {
    // Without a step, the range reports 0 as its step.
    return AccessibleRange{value_.get(), lower_, upper_, step_.value_or(0)};
}

void ControlSlider::setAccessibleCurrentValue(double value) {
    // Out-of-range values fail this comparison and are dropped, and so does NaN.
    if (!(value >= lower_ && value <= upper_)) return;
    value_.set(value);
    update();
    notifyAccessibleValue(this);
}

double ControlSlider::displayValue() const { return dragging_ ? dragValue_ : value_.get(); }

double ControlSlider::fraction() const {
    const double span = upper_ - lower_;
    // An empty range gives 0; otherwise, 25 in 0..100 gives 0.25. The result is not clamped here.
    return span > 0 ? (displayValue() - lower_) / span : 0;
}

std::string ControlSlider::valueText() const { return sliderValueText(displayValue(), precision_, unit_); }

ControlSliderLook ControlSlider::look() {
    std::optional<std::string> label;
    if (showValue_) label = valueText();
    return controlSliderLook(ControlSliderTokens::read(*env_), dragging_, hovering_, label);
}

double ControlSlider::labelWidth() {
    const ControlSliderLook current = look();
    if (!current.label) return 0;
    QFontMetricsF metrics(toQFont(current.label->font));
    // The text width never falls below labelMinTextWidth, and padding is added on both sides. For
    // example, text 30 with minimum 40 and padding 6 gives 52.
    const double text = std::max(metrics.horizontalAdvance(toQString(current.label->text)), current.labelMinTextWidth);
    return text + 2 * current.labelPaddingH;
}

QRectF ControlSlider::stripRect() {
    const double label = labelWidth();
    const double gap = label > 0 ? look().gap : 0;
    // The strip takes whatever width remains after the label and the gap, and is centred
    // vertically.
    const double width = std::max(0.0, double(this->width()) - label - gap);
    return QRectF(0, (height() - kStripHeight) / 2, width, kStripHeight);
}

QSize ControlSlider::sizeHint() const {
    // look() reads the environment through a non-const reader, hence the cast.
    auto* self = const_cast<ControlSlider*>(this);
    const ControlSliderLook current = self->look();
    double height = kStripHeight;
    if (current.label) {
        height = std::max(height, QFontMetricsF(toQFont(current.label->font)).height() + 2 * current.labelPaddingV);
    }
    // The preferred width is the label, the gap and 160 for the strip. The height is the strip or
    // the label box, whichever is taller.
    return QSize(int(std::ceil(self->labelWidth() + current.gap + 160)), int(std::ceil(height)));
}

QSize ControlSlider::minimumSizeHint() const {
    QSize hint = sizeHint();
    // The minimum width keeps 40 beyond the label width and gap of the size hint.
    return QSize(hint.width() - 120, hint.height());
}

void ControlSlider::dragChanged(double x) {
    // The first call starts a drag: it snapshots the bound value and springs dragMotion_ toward 1.
    if (!dragging_) {
        dragging_ = true;
        dragValue_ = value_.get();
        dragMotion_.setClock(frameClockFor(this));
        dragMotion_.animateTo(1, env_->read(env::motionInteractive));
    }
    // Maps x within the strip width to a value through sliderValue, which is also given the step.
    // The binding stays untouched until dragEnded.
    dragValue_ = sliderValue<double>(x, stripRect().width(), lower_, upper_, step_);
    update();
}

void ControlSlider::dragEnded() {
    if (!dragging_) return;
    // The last position the drag reported counts; a click is a drag that never moved.
    value_.set(dragValue_);
    dragging_ = false;
    notifyAccessibleValue(this);
    dragMotion_.animateTo(0, env_->read(env::motionInteractive));
    update();
}

void ControlSlider::setHovering(bool hovering) {
    if (hovering == hovering_) return;
    hovering_ = hovering;
    hoverMotion_.setClock(frameClockFor(this));
    // The hover flag changes under motionFast, but the thumb follows it with the
    // interactive spring, which is what shows.
    hoverMotion_.animateTo(hovering ? 1 : 0, env_->read(env::motionInteractive));
    update();
}

void ControlSlider::mousePressEvent(QMouseEvent* event) {
    const QRectF strip = stripRect();
    // Only left presses inside the strip start a drag, and x is measured from the strip's left
    // edge.
    if (event->button() != Qt::LeftButton || !strip.contains(event->position())) {
        QWidget::mousePressEvent(event);
        return;
    }
    dragChanged(event->position().x() - strip.left());
}

void ControlSlider::mouseMoveEvent(QMouseEvent* event) {
    const QRectF strip = stripRect();
    // Hover tracks the strip rather than the whole widget, so moving over the label clears it.
    setHovering(strip.contains(event->position()));
    if (dragging_) dragChanged(event->position().x() - strip.left());
}

void ControlSlider::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) dragEnded();
}

void ControlSlider::leaveEvent(QEvent*) { setHovering(false); }

void ControlSlider::hideEvent(QHideEvent*) {
    // A drag cut short by hiding still delivers where it ended.
    dragEnded();
    setHovering(false);
}

void ControlSlider::paintEvent(QPaintEvent*) {
    const ControlSliderTokens tokens = ControlSliderTokens::read(*env_);
    std::optional<std::string> label;
    if (showValue_) label = valueText();
    // rest fixes the track, thumb sizes and colours at their unscaled values, while current
    // supplies the state-dependent shadow and label.
    const ControlSliderLook rest = controlSliderLook(tokens, false, false, label);
    const ControlSliderLook current = controlSliderLook(tokens, dragging_, hovering_, label);
    ColorContext colors = ColorContext::read(*env_);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const QRectF strip = stripRect();
    const double t = rest.trackThickness;
    const double cy = strip.center().y();
    const double cx = strip.left() + sliderThumbCentre(fraction(), strip.width(), t);
    fillRoundedRect(painter, QRectF(strip.left(), cy - t / 2, strip.width(), t), t / 2, toQColor(rest.trackColor, colors));
    if (rest.filledColor) {
        // The filled part runs from the strip's left edge to the thumb centre, and is at least one
        // thickness long so it stays a rounded dot at the minimum.
        const double filled = std::max(t, cx - strip.left());
        fillRoundedRect(painter, QRectF(strip.left(), cy - t / 2, filled, t), t / 2, toQColor(*rest.filledColor, colors));
    }
    // Grows while hovered and more while dragged, both moving with the interactive spring.
    const double drag = dragMotion_.value();
    // Hover is scaled down by the drag progress so the two effects do not add. At drag 1 the scale
    // is 1.3 by 1.1; with hover alone it is 1.1 by 1.05.
    const double hover = hoverMotion_.value() * (1 - drag);
    const double scaleX = 1 + 0.1 * hover + 0.3 * drag;
    const double scaleY = 1 + 0.05 * hover + 0.1 * drag;
    // The thumb's width is the track thickness times scaleX, and the corner radius scales with it
    // below.
    QRectF thumb(0, 0, t * scaleX, rest.thumbHeight * scaleY);
    thumb.moveCenter(QPointF(cx, cy));
    paintShadow(painter, thumb, t / 2 * scaleX, current.thumbShadow, colors);
    fillRoundedRect(painter, thumb, t / 2 * scaleX, toQColor(rest.thumbColor, colors));

    if (current.label) {
        const double width = labelWidth();
        const double height = QFontMetricsF(toQFont(current.label->font)).height() + 2 * current.labelPaddingV;
        // The label box sits at the trailing edge, centred vertically in the widget.
        QRectF box(this->width() - width, (this->height() - height) / 2, width, height);
        paintShape(painter, box, current.labelShape, colors);
        painter.setFont(toQFont(current.label->font));
        painter.setPen(toQColor(current.label->color, colors));
        painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, toQString(current.label->text));
    }
    constexpr double kRingRadius = 4;
    // The focus ring is drawn around the strip with a corner radius of 4.
    ring_->paint(painter, stripRect(), kRingRadius);
}

}  // namespace componentkit
