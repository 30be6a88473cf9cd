/*
 * Implements the segmented option selector. Free functions turn environment tokens into looks for
 * the container and for each segment, and the widget turns those looks into painted colors,
 * rectangles and a size. Every change of the choice (a click, an arrow key, an accessibility press
 * or refresh) goes through restyle, which retargets one Fade per label so the capsule colors
 * animate. setModel must run before layout or painting, because it sizes fades_ from the labels
 * and paintEvent indexes fades_ per segment. Geometry is not cached: each layout or paint call
 * reads the tokens again and derives everything from width() and height().
 */
#include "SettingsKitUI/SettingsOptionSelector.h"

#include "ComponentKit/Accessibility/ControlKeys.h"
#include "ComponentKit/Accessibility/FocusRing.h"
#include "ComponentKit/Painting.h"
#include "ComponentKit/Pickers/TextDrawing.h"
#include "ComponentKit/Tokens.h"
#include "ComponentKit/Transaction.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace settingskitui {

using namespace componentkit;

namespace {

// The selector's own constants; no token sets them.
constexpr double kLabelSize = 11;
constexpr double kRadiusInset = 4;
constexpr double kMinimumInnerRadius = 4;
constexpr double kSelectedFill = 2.5;  // times the fill token
constexpr double kSelectedBorder = 0.72;

}  // namespace

// Aggregate initialisation fills the fields in declaration order, so these keys must stay in the
// struct's order; motionFast lands in the animation field.
OptionSelectorTokens OptionSelectorTokens::read(EnvReader& env) {
    return {env(env::cornerRadius), env(env::borderWidth), env(env::borderOpacity), env(env::fillOpacity),
            env(env::tintColor),    env(env::motionFast),  env(env::spacing)};
}

// With the default corner radius of 10 the capsule radius is 10 - 4 = 6; any container radius of 8
// or less gives the floor of 4.
double optionSelectorInnerRadius(double cornerRadius) {
    return std::max(cornerRadius - kRadiusInset, kMinimumInnerRadius);
}

// With the default tokens the container fill is primary at 0.05 and the border is primary at 0.08,
// 0.8 wide; the gap is always 2 wider than the padding.
OptionSelectorLook optionSelectorLook(const OptionSelectorTokens& t) {
    OptionSelectorLook look;
    look.container.cornerRadius = t.cornerRadius;
    look.container.fill = ShapeStyle(Color::primary().opacity(t.fillOpacity));
    look.container.stroke = StrokeLook{Color::primary().opacity(t.borderOpacity), t.borderWidth};
    look.padding = t.spacing.xs;
    look.gap = t.spacing.xs + 2;
    return look;
}

// Both states keep a fill and a stroke of the same width, clear when unselected, so only colors
// change between states. painted() relies on both being set. With the default fillOpacity of 0.05,
// the selected fill is 0.05 * 2.5 = 0.125.
OptionSegmentLook optionSegmentLook(const OptionSelectorTokens& t, const std::string& label, bool isSelected) {
    OptionSegmentLook look;
    look.capsule.cornerRadius = optionSelectorInnerRadius(t.cornerRadius);
    look.capsule.fill = ShapeStyle(isSelected ? Color::primary().opacity(t.fillOpacity * kSelectedFill) : Color::clear());
    look.capsule.stroke = StrokeLook{isSelected ? t.tintColor.opacity(kSelectedBorder) : Color::clear(), t.borderWidth};
    look.label = TextLook{label, Font::system(kLabelSize, isSelected ? FontWeight::semibold : FontWeight::medium),
                          isSelected ? Color::primary() : Color::secondary()};
    look.paddingH = t.spacing.sm + 1;
    look.paddingV = t.spacing.xs + 1;
    return look;
}

// Private: the template constructor calls this first and then setModel. Until then fades_ is
// empty, so an environment change restyles nothing. updateGeometry follows because tokens set the
// size.
SettingsOptionSelector::SettingsOptionSelector(bool equalWidth, QWidget* parent)
    : QWidget(parent), equalWidth_(equalWidth) {
    setFocusPolicy(Qt::StrongFocus);
    ring_ = new FocusRing(this);
    // Equal-width segments split whatever width they are given, so only they expand; natural-width
    // segments have a fixed size.
    setSizePolicy(equalWidth ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    env_ = new EnvReader(this, [this] {
        restyle(std::nullopt);
        updateGeometry();
    });
    adoptAccessibility(this);
}

// The old fades are dropped and one new fade is made per label. The first targets are set without
// animation, so a new model shows its state at once.
void SettingsOptionSelector::setModel(Model model) {
    model_ = std::move(model);
    fades_.clear();
    for (std::size_t i = 0; i < model_.labels.size(); ++i) fades_.push_back(std::make_unique<Fade<PaintedShape>>(this));
    restyle(std::nullopt);
    updateGeometry();
}

OptionSelectorLook SettingsOptionSelector::look() { return optionSelectorLook(OptionSelectorTokens::read(*env_)); }

OptionSegmentLook SettingsOptionSelector::segmentLookAt(std::size_t index) {
    return optionSegmentLook(OptionSelectorTokens::read(*env_), model_.labels.at(index), model_.isSelected(index));
}

// Resolves the look's semantic colors against the current color context into concrete colors that
// a Fade can interpolate.
PaintedShape SettingsOptionSelector::painted(const OptionSegmentLook& look) {
    const ColorContext colors = ColorContext::read(*env_);
    PaintedShape shape;
    shape.fill = toQColor(*look.capsule.fill, colors);
    shape.stroke = toQColor(look.capsule.stroke->color, colors);
    shape.strokeWidth = look.capsule.stroke->width;
    shape.text = toQColor(look.label.color, colors);
    return shape;
}

// Sets every segment's target, not only the two that changed, since any of them may differ after a
// write or an environment change.
void SettingsOptionSelector::restyle(const std::optional<Animation>& animation) {
    for (std::size_t i = 0; i < fades_.size(); ++i) fades_[i]->setTarget(painted(segmentLookAt(i)), animation);
    update();
}

// An out-of-range index, such as a bad accessibility press, is ignored. The write and the restyle
// happen inside one animation, so Transaction::current() hands the token animation to every fade.
void SettingsOptionSelector::choose(std::size_t index) {
    if (index >= model_.labels.size()) return;
    withAnimation(OptionSelectorTokens::read(*env_).animation, [&] {
        model_.write(index);
        restyle(Transaction::current());
    });
    notifyAccessibleValue(this);
    notifyAccessibleItemChecked(this, int(index));
}

// Animates only if the caller has opened a transaction; otherwise it uses whatever
// Transaction::current() reports.
void SettingsOptionSelector::refresh() {
    restyle(Transaction::current());
    notifyAccessibleValue(this);
}

// If several options equal the bound value, the first one wins; if none does, nothing is selected.
std::optional<std::size_t> SettingsOptionSelector::selectedIndex() const {
    for (std::size_t i = 0; i < model_.labels.size(); ++i) {
        if (model_.isSelected(i)) return i;
    }
    return std::nullopt;
}

// Once movedChoice yields an index, the key is consumed even when the choice stays the same, for
// example at either end. The choice is not rewritten in that case; other keys such as Tab go to
// QWidget.
void SettingsOptionSelector::keyPressEvent(QKeyEvent* event) {
    if (std::optional<std::size_t> next = movedChoice(event, selectedIndex(), model_.labels.size())) {
        if (next != selectedIndex()) choose(*next);
        return;
    }
    QWidget::keyPressEvent(event);
}

// Gives an empty value when no option matches the binding.
QString SettingsOptionSelector::accessibleValueText() {
    std::optional<std::size_t> index = selectedIndex();
    return index ? QString::fromStdString(model_.labels[*index]) : QString();
}

std::vector<AccessibleItem> SettingsOptionSelector::accessibleItems() {
    std::vector<AccessibleItem> items;
    const std::vector<QRectF> rects = segmentRects();
    for (std::size_t i = 0; i < rects.size(); ++i) {
        items.push_back({QString::fromStdString(model_.labels[i]), QAccessible::RadioButton, rects[i], true,
                         model_.isSelected(i)});
    }
    return items;
}

// Focus lands on the selected segment, or on the first one when nothing is selected; with no
// options there is no item.
std::optional<int> SettingsOptionSelector::focusedAccessibleItem() {
    if (model_.labels.empty()) return std::nullopt;
    return int(selectedIndex().value_or(0));
}

double SettingsOptionSelector::naturalWidth(std::size_t index) {
    // Measured in the selected weight, so a segment keeps its width when chosen.
    const OptionSegmentLook selected =
        optionSegmentLook(OptionSelectorTokens::read(*env_), model_.labels.at(index), true);
    // For example, text measuring 17.3 rounds up to 18, then paddingH is added on both sides.
    return std::ceil(textWidth(selected.label.font, selected.label.text)) + 2 * selected.paddingH;
}

// The height depends only on the font and the padding, so an empty label is enough and every
// segment gets the same height.
double SettingsOptionSelector::segmentHeight() {
    const OptionSegmentLook segment = optionSegmentLook(OptionSelectorTokens::read(*env_), std::string(), true);
    return std::ceil(lineHeight(segment.label.font)) + 2 * segment.paddingV;
}

// Equal share example: width 200, padding 4, gap 6 and three labels give (200 - 8 - 12) / 3 = 60,
// so the segments start at x 4, 70 and 136. Natural widths ignore the widget's width.
std::vector<QRectF> SettingsOptionSelector::segmentRects() {
    const OptionSelectorLook current = look();
    const std::size_t count = model_.labels.size();
    std::vector<QRectF> rects;
    if (count == 0) return rects;
    const double gaps = current.gap * double(count - 1);
    const double equalShare = std::max(0.0, (width() - 2 * current.padding - gaps) / double(count));
    double x = current.padding;
    for (std::size_t i = 0; i < count; ++i) {
        const double w = equalWidth_ ? equalShare : naturalWidth(i);
        rects.emplace_back(x, current.padding, w, height() - 2 * current.padding);
        x += w + current.gap;
    }
    return rects;
}

// look() and naturalWidth() read the environment, which is why the const_cast is here. Example:
// natural widths of 30 and 50 give 100 with equal widths and 80 without.
QSize SettingsOptionSelector::sizeHint() const {
    auto* self = const_cast<SettingsOptionSelector*>(this);
    const OptionSelectorLook current = self->look();
    const std::size_t count = model_.labels.size();
    double widest = 0, total = 0;
    for (std::size_t i = 0; i < count; ++i) {
        widest = std::max(widest, self->naturalWidth(i));
        total += self->naturalWidth(i);
    }
    // Equal segments are each as wide as the widest text needs.
    const double segments = equalWidth_ ? widest * double(count) : total;
    // The count guard keeps count - 1 from wrapping around when there are no labels.
    const double gaps = count > 1 ? current.gap * double(count - 1) : 0;
    const double height = count ? self->segmentHeight() : 0;
    return QSize(int(std::ceil(segments + gaps + 2 * current.padding)), int(std::ceil(height + 2 * current.padding)));
}

// Equal to the hint, so a layout never squeezes segments below their text width.
QSize SettingsOptionSelector::minimumSizeHint() const { return sizeHint(); }

void SettingsOptionSelector::paintEvent(QPaintEvent*) {
    const ColorContext colors = ColorContext::read(*env_);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paintShape(painter, QRectF(rect()), look().container, colors);
    const std::vector<QRectF> rects = segmentRects();
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const OptionSegmentLook segment = segmentLookAt(i);
        const PaintedShape target = painted(segment);
        // If the colors changed without a restyle, for example because the binding or the
        // environment changed elsewhere, the fade is settled on the new target so the segment does
        // not paint stale colors.
        if (fades_[i]->target() != target) fades_[i]->settle(target);
        const PaintedShape shown = fades_[i]->current();
        fillRoundedRect(painter, rects[i], segment.capsule.cornerRadius, shown.fill);
        strokeInside(painter, rects[i], segment.capsule.cornerRadius, shown.strokeWidth, shown.stroke);
        // The label is centred in the capsule inset by paddingH, the same inset naturalWidth adds.
        const QRectF text = rects[i].adjusted(segment.paddingH, 0, -segment.paddingH, 0);
        drawLine(painter, text, segment.label.text, segment.label.font, shown.text, Qt::AlignCenter);
    }
    // The focus ring is drawn last so it sits over the segments, and it follows the container's
    // radius.
    ring_->paint(painter, QRectF(rect()), look().container.cornerRadius);
}

// Points in the rounded-off corners or in the gaps between segments hit nothing.
std::optional<std::size_t> SettingsOptionSelector::segmentAt(const QPointF& point) {
    const std::vector<QRectF> rects = segmentRects();
    for (std::size_t i = 0; i < rects.size(); ++i) {
        // The whole capsule, padding included, takes the click.
        if (roundedRectPath(rects[i], segmentLookAt(i).capsule.cornerRadius).contains(point)) return i;
    }
    return std::nullopt;
}

// Only a left press arms a segment; any other press clears an earlier one.
void SettingsOptionSelector::mousePressEvent(QMouseEvent* event) {
    pressed_.reset();
    if (event->button() == Qt::LeftButton) pressed_ = segmentAt(event->position());
}

// A click chooses only when the press and the release land on the same segment, so dragging off a
// segment cancels the click.
void SettingsOptionSelector::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_) return;
    const std::size_t pressed = *pressed_;
    pressed_.reset();
    if (segmentAt(event->position()) == pressed) choose(pressed);
}

}  // namespace settingskitui
