/*
 * Builds and paints the two progress widgets declared alongside. progressBarLook and
 * progressSegmentLook turn environment tokens and a stored value into a plain look. Each widget
 * keeps its target value and rereads tokens whenever its environment changes. It paints the track
 * and label from the target look, while the fill width follows Animator values that call update()
 * on every step. ProgressBar keeps one animator for the whole bar, and SegmentedProgressBar keeps
 * one per segment, indexed by position. Values pass through the clamping helpers of ProgressValues
 * before they are stored.
 */
#include "ComponentKit/Display/ProgressBar.h"

#include "ComponentKit/Display/ProgressValues.h"
#include "ComponentKit/Display/DisplayPainting.h"
#include "ComponentKit/Painting.h"
#include "ComponentKit/QtFrameClock.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>

#include <cmath>

namespace componentkit {

namespace {

// The track is the primary colour at twice the token fill opacity, with an inner stroke at the
// token border opacity and width. Both widgets share it and differ only in corner radius.
ShapeLook trackLook(const ProgressTokens& tokens, double radius) {
    const Color primary = Color::primary();
    return ShapeLook{radius, primary.opacity(tokens.fillOpacity * 2),
                     StrokeLook{primary.opacity(tokens.borderOpacity), tokens.borderWidth, StrokePlacement::inside}};
}

// Zero when the look has no label, so the bar then starts at the widget's top edge.
double labelHeight(const ProgressBarLook& look) {
    return look.label ? QFontMetricsF(toQFont(look.label->font)).height() : 0;
}

}  // namespace

ProgressBarLook progressBarLook(const ProgressTokens& tokens, double value, bool showLabel, double height) {
    ProgressBarLook look;
    if (showLabel) {
        // The label text comes from the stored value, so 0.4 gives "40%". The monospaced design
        // keeps digit widths equal as the number changes.
        look.label = TextLook{progressPercentText(value), Font::system(11, FontWeight::medium, FontDesign::monospaced),
                              Color::secondary()};
        look.labelGap = tokens.spacing.xs;
    }
    look.height = height;
    look.track = trackLook(tokens, kCapsuleRadius);
    // The gradient runs from the tint at 70% opacity on the leading side to the full tint at the
    // fill's trailing end.
    look.fillLeading = tokens.tintColor.opacity(0.7);
    look.fillTrailing = tokens.tintColor;
    look.value = value;
    return look;
}

ProgressSegmentLook progressSegmentLook(const ProgressTokens& tokens, double fillFraction) {
    return {trackLook(tokens, kSegmentCornerRadius), tokens.tintColor, fillFraction};
}

// --- ProgressBar ---

ProgressBar::ProgressBar(double fraction, bool showLabel, double height, QWidget* parent)
    : QWidget(parent),
      value_(progressFraction(fraction)),
      showLabel_(showLabel),
      height_(height),
      env_(this, [this] { readEnvironment(); }),
      shownValue_(frameClockFor(this), value_) {
    // Expanding horizontally and fixed in height: the bar takes the width it is given, and only
    // sizeHint sets its height.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // shownValue_ starts at the clamped fraction, so a new bar shows its value without animating;
    // every animator step repaints.
    shownValue_.setOnChange([this](double) { update(); });
    readEnvironment();
}

void ProgressBar::readEnvironment() {
    tokens_ = ProgressTokens::read(env_);
    ColorContext::read(env_);
    env_(env::frameClock);
    // Each environment change hands the animator the clock that frameClockFor gives this widget
    // now. It then re-lays out, since tokens such as spacing.xs change the label gap and so the
    // height.
    shownValue_.setClock(frameClockFor(this));
    updateGeometry();
    update();
}

void ProgressBar::setFraction(double fraction) {
    double value = progressFraction(fraction);
    // An equal clamped value starts no animation: 1.5 and 2.0 both store 1, so a second call with
    // either is ignored.
    if (value == value_) return;
    value_ = value;
    // Only the fill animates, using the interactive motion token. targetLook reads value_, so the
    // label already shows the new percentage.
    shownValue_.animateTo(value_, tokens_.motionInteractive);
    update();  // the label changes at once
}

QRectF ProgressBar::barRect() const {
    const ProgressBarLook look = targetLook();
    // The label strip height plus labelGap when a label is shown, otherwise 0.
    double top = look.label ? labelHeight(look) + look.labelGap : 0;
    return QRectF(0, top, width(), look.height);
}

QSize ProgressBar::sizeHint() const {
    const ProgressBarLook look = targetLook();
    double height = look.height + (look.label ? labelHeight(look) + look.labelGap : 0);
    // 160 is only the preferred width, since the Expanding policy lets the layout stretch it.
    // ceilExtent turns the fractional height into the integer the QSize needs.
    return QSize(160, ceilExtent(height));
}

void ProgressBar::paintEvent(QPaintEvent*) {
    const ProgressBarLook look = targetLook();
    const ColorContext colors = ColorContext::read(env_);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (look.label) {
        painter.setFont(toQFont(look.label->font));
        painter.setPen(toQColor(look.label->color, colors));
        // The percentage sits right-aligned in a strip as tall as the label font, above the bar.
        painter.drawText(QRectF(0, 0, width(), labelHeight(look)), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                         QString::fromStdString(look.label->text));
    }
    const QRectF bar = barRect();
    paintShape(painter, bar, look.track, colors);
    // The width comes from the animated value, not value_. For example, while the animator reads
    // 0.4, a 200-wide bar fills 80; std::max keeps it from going negative.
    const double fill = std::max(0.0, bar.width() * shownValue_.value());
    // An empty fill draws nothing, so no zero-width gradient path is built.
    if (fill > 0) {
        QRectF fillRect(bar.left(), bar.top(), fill, bar.height());
        QLinearGradient gradient(fillRect.topLeft(), fillRect.topRight());
        gradient.setColorAt(0, toQColor(look.fillLeading, colors));
        gradient.setColorAt(1, toQColor(look.fillTrailing, colors));
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        // The fill is drawn as its own capsule, so its ends stay rounded at any width.
        painter.drawPath(roundedRectPath(fillRect, kCapsuleRadius));
    }
}

// --- SegmentedProgressBar ---

SegmentedProgressBar* SegmentedProgressBar::byFraction(double fraction, int segments, double height, QWidget* parent) {
    // The fraction becomes a filled count against the segment count as passed, while the
    // constructor raises the drawn count to at least 1. So byFraction(0.5, 0, ...) shows one empty
    // segment.
    return new SegmentedProgressBar(segmentFilledCount(fraction, segments), segments, height, parent);
}

SegmentedProgressBar* SegmentedProgressBar::byCount(int filled, int segments, double height, QWidget* parent) {
    return new SegmentedProgressBar(segmentFilledCountOf(filled, segments), segments, height, parent);
}

SegmentedProgressBar::SegmentedProgressBar(double filledCount, int segments, double height, QWidget* parent)
    : QWidget(parent), filledCount_(0), segments_(0), height_(height), env_(this, [this] { readEnvironment(); }) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Tokens are read before setFilled uses them. fills_ is still empty here, so the animator loop
    // in readEnvironment does nothing.
    readEnvironment();
    setFilled(filledCount, segmentCount(segments));
}

void SegmentedProgressBar::readEnvironment() {
    tokens_ = ProgressTokens::read(env_);
    ColorContext::read(env_);
    env_(env::frameClock);
    // Each existing segment animator gets the clock this widget has now.
    for (auto& fill : fills_) fill->setClock(frameClockFor(this));
    updateGeometry();
    update();
}

void SegmentedProgressBar::setFraction(double fraction, int segments) {
    // As in the factories, the filled count is taken against the segments passed, and the drawn
    // count is raised to at least one.
    setFilled(segmentFilledCount(fraction, segments), segmentCount(segments));
}

void SegmentedProgressBar::setCount(int filled, int segments) {
    setFilled(segmentFilledCountOf(filled, segments), segmentCount(segments));
}

void SegmentedProgressBar::setFilled(double filledCount, int segments) {
    filledCount_ = filledCount;
    segments_ = segments;
    // Segments are known by their index: the ones that stay animate, new ones start in place.
    fills_.resize(std::size_t(segments));
    // Shrinking fills_ drops the trailing animators, and growing it leaves empty slots that this
    // loop fills with animators starting at their target. Going from 3 to 5 segments animates the
    // first three and shows the last two at once.
    for (int i = 0; i < segments; ++i) {
        double target = segmentFillFraction(filledCount_, i);
        auto& fill = fills_[std::size_t(i)];
        if (!fill) {
            fill = std::make_unique<Animator>(frameClockFor(this), target);
            fill->setOnChange([this](double) { update(); });
        } else {
            fill->animateTo(target, tokens_.motionInteractive);
        }
    }
    update();
}

ProgressSegmentLook SegmentedProgressBar::targetSegmentLook(int index) const {
    // The look carries the segment's target fill; painting takes the animated fraction from
    // presentedFillFraction instead.
    return progressSegmentLook(tokens_, segmentFillFraction(filledCount_, index));
}

// at() throws std::out_of_range for an index outside the current segments.
double SegmentedProgressBar::presentedFillFraction(int index) const { return fills_.at(std::size_t(index))->value(); }

QRectF SegmentedProgressBar::segmentRect(int index) const {
    const double gap = tokens_.spacing.xs;
    // Segments share the width left after the gaps. With width 100, four segments and a gap of 4,
    // each is (100 - 12) / 4 = 22 wide, and segment 2 starts at 2 × 26 = 52. A width too small for
    // the gaps gives 0.
    const double each = std::max(0.0, (width() - gap * (segments_ - 1)) / segments_);
    // Each segment is centred vertically in whatever height the widget gets.
    return QRectF(index * (each + gap), (height() - height_) / 2, each, height_);
}

QSize SegmentedProgressBar::sizeHint() const { return QSize(160, ceilExtent(height_)); }

void SegmentedProgressBar::paintEvent(QPaintEvent*) {
    const ColorContext colors = ColorContext::read(env_);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < segments_; ++i) {
        const ProgressSegmentLook look = targetSegmentLook(i);
        const QRectF segment = segmentRect(i);
        paintShape(painter, segment, look.track, colors);
        // As for the whole bar, the fill width uses the animated fraction of this segment, not its
        // target.
        const double fill = std::max(0.0, segment.width() * presentedFillFraction(i));
        if (fill > 0) {
            fillRoundedRect(painter, QRectF(segment.left(), segment.top(), fill, segment.height()), kSegmentCornerRadius,
                            toQColor(look.fill, colors));
        }
    }
}

}  // namespace componentkit
