/*
 * Draws and drives a single-choice picker in one of two forms taken from the environment: a row of
 * equal segments or a compact menu button. The free look functions turn the environment's tokens
 * into looks, `painted` turns a segment look into colours, and one `Fade` per segment moves toward
 * those colours while `paintEvent` draws whatever the fades show now. Mouse, keyboard and
 * accessibility input all end in `clickSegment`, `openMenu` or a direct model write followed by
 * `refresh`. `fades_` is indexed by segment, so `resetSegments` must run whenever the options or
 * the form change.
 */
#include "ComponentKit/Pickers/ControlPicker.h"

#include "ComponentKit/Accessibility/ControlKeys.h"
#include "ComponentKit/Accessibility/FocusRing.h"
#include "ComponentKit/Painting.h"
#include "ComponentKit/Pickers/TextDrawing.h"
#include "ComponentKit/Transaction.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace componentkit {

namespace {

// The factors scale token opacities; with `fillOpacity` 0.05 a selected segment fills at 0.125, a
// hovered one at 0.075 and the menu button at 0.2.
constexpr double kSegmentGap = 6;
constexpr double kSegmentPaddingH = 9;
constexpr double kSegmentLabelSpacing = 5;
constexpr double kSelectedFillFactor = 2.5;
constexpr double kHoverFillFactor = 1.5;
constexpr double kSelectedBorderOpacity = 0.72;
constexpr double kMenuSpacing = 6;
constexpr double kMenuFillFactor = 4;
constexpr double kMenuBorderFactor = 1.5;
constexpr double kChevronSize = 9;

}  // namespace

// The container always gets a fill and a stroke, so `paintShape` has both parts to draw around the
// segments.
SegmentedContainerLook segmentedContainerLook(const PickerTokens& tokens) {
    SegmentedContainerLook look;
    look.shape.cornerRadius = tokens.cornerRadius;
    look.shape.fill = Color::primary().opacity(tokens.fillOpacity);
    look.shape.stroke = StrokeLook{Color::primary().opacity(tokens.borderOpacity), tokens.borderWidth};
    look.padding = tokens.spacing.xs;
    look.gap = kSegmentGap;
    return look;
}

// Both branches set `fill` and `stroke`, which `painted` dereferences without checking. An
// unselected segment keeps `borderWidth` with a clear colour, so a fade between states changes
// only the colour, not the width. The font size is the same whether selected or not, so selection
// changes weight but not text height.
SegmentLook segmentLook(const PickerTokens& tokens, const std::string& label, const std::optional<std::string>& symbol,
                        bool isSelected, bool isHovering) {
    SegmentLook look;
    look.shape.cornerRadius = tokens.segmentCornerRadius;
    if (isSelected) {
        look.shape.fill = Color::primary().opacity(tokens.fillOpacity * kSelectedFillFactor);
        look.shape.stroke = StrokeLook{tokens.tintColor.opacity(kSelectedBorderOpacity), tokens.borderWidth};
    } else {
        look.shape.fill = isHovering ? Color::primary().opacity(tokens.fillOpacity * kHoverFillFactor) : Color::clear();
        look.shape.stroke = StrokeLook{Color::clear(), tokens.borderWidth};
    }
    double size = tokens.typography.captionSize;
    look.symbol = symbol;
    look.symbolFont = Font::system(size, FontWeight::semibold);
    look.label = {label, Font::system(size, isSelected ? FontWeight::semibold : FontWeight::medium),
                  isSelected ? Color::primary() : Color::secondary()};
    look.paddingH = kSegmentPaddingH;
    look.paddingV = tokens.paddingV;
    look.spacing = kSegmentLabelSpacing;
    return look;
}

// The button describes the current selection, so it is rebuilt from `selectionLabel` and
// `selectionSymbol` each time it is asked for.
MenuButtonLook menuButtonLook(const PickerTokens& tokens, const std::string& selectionLabel,
                              const std::optional<std::string>& selectionSymbol) {
    MenuButtonLook look;
    look.shape.cornerRadius = tokens.inlineCornerRadius;
    look.shape.fill = Color::primary().opacity(tokens.fillOpacity * kMenuFillFactor);
    look.shape.stroke =
        StrokeLook{Color::primary().opacity(tokens.borderOpacity * kMenuBorderFactor), tokens.borderWidth};
    look.symbol = selectionSymbol;
    look.symbolFont = Font::system(tokens.typography.captionSize, FontWeight::medium);
    look.symbolColor = Color::primary();
    look.label = {selectionLabel, Font::system(tokens.typography.labelSize, tokens.typography.labelWeight),
                  Color::primary()};
    look.minSpacer = tokens.spacing.xs;
    look.chevronFont = Font::system(kChevronSize, FontWeight::semibold);
    look.chevronColor = Color::secondary();
    look.spacing = kMenuSpacing;
    look.paddingH = tokens.paddingH;
    look.paddingV = tokens.paddingV;
    return look;
}

// Mouse tracking lets move events arrive with no button held, which hover needs. `StrongFocus`
// lets the picker take keyboard focus by tab or click.
ControlPicker::ControlPicker(QWidget* parent)
    : QWidget(parent), env_(this), ring_(new FocusRing(this)), presenter_(std::make_unique<QtMenuPresenter>()) {
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    env_.setCallback([this] {
        // Another form discards the segments and their hover states.
        if (shownStyle_ && *shownStyle_ != style()) resetSegments();
        restyle(std::nullopt);
        applySizePolicy();
        updateGeometry();
    });
    applySizePolicy();
    adoptAccessibility(this);
}

void ControlPicker::applySizePolicy() {
    // Segments share whatever width is offered; the menu button keeps its ideal width.
    bool menu = style() == PickerDisplayStyle::menu;
    setSizePolicy(menu ? QSizePolicy::Fixed : QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ControlPicker::setMenuPresenter(std::unique_ptr<MenuPresenter> presenter) { presenter_ = std::move(presenter); }

// Rebuilding the segments here keeps `fades_` the same size as `labels`, which `paintEvent` and
// `restyle` index in step.
void ControlPicker::setModel(Model model) {
    model_ = std::move(model);
    resetSegments();
    updateGeometry();
}

// Hover and press are cleared because their indexes may not exist in the new list. `shownStyle_`
// records the form the fades were built for, which the environment callback compares against to
// detect a switch.
void ControlPicker::resetSegments() {
    hovered_.reset();
    pressed_.reset();
    fades_.clear();
    for (std::size_t i = 0; i < model_.labels.size(); ++i) fades_.push_back(std::make_unique<Fade<PaintedShape>>(this));
    shownStyle_ = style();
    restyle(std::nullopt);
}

// Tokens are read from the environment on every call, so looks follow environment changes without
// any cached copy.
PickerTokens ControlPicker::tokens() { return PickerTokens::read(env_); }

SegmentedContainerLook ControlPicker::containerLook() { return segmentedContainerLook(tokens()); }

// `hovered_ == index` is false when nothing is hovered, since an empty optional never equals a
// value.
SegmentLook ControlPicker::segmentLookAt(std::size_t index) {
    return segmentLook(tokens(), model_.labels[index], model_.symbols[index], model_.isSelected(index),
                       hovered_ == index);
}

MenuButtonLook ControlPicker::menuLook() {
    return menuButtonLook(tokens(), model_.selectionLabel(), model_.selectionSymbol());
}

std::vector<MenuItem> ControlPicker::menuItems() {
    std::vector<MenuItem> items;
    for (std::size_t i = 0; i < model_.labels.size(); ++i) {
        items.push_back({model_.symbols[i], model_.labels[i], model_.isSelected(i)});
    }
    return items;
}

// Symbol and text take one colour, matching `SegmentLook`, which has no separate symbol colour.
PaintedShape ControlPicker::painted(const SegmentLook& look) {
    ColorContext colors = ColorContext::read(env_);
    PaintedShape shape;
    shape.fill = toQColor(*look.shape.fill, colors);
    shape.stroke = toQColor(look.shape.stroke->color, colors);
    shape.strokeWidth = look.shape.stroke->width;
    shape.text = toQColor(look.label.color, colors);
    shape.symbol = shape.text;
    return shape;
}

// In the menu form, or with no options, no fades are used and a repaint is enough. Otherwise each
// fade gets its new target with the given animation.
void ControlPicker::restyle(const std::optional<Animation>& animation) {
    if (model_.labels.empty() || style() != PickerDisplayStyle::segmented) {
        update();
        return;
    }
    for (std::size_t i = 0; i < fades_.size(); ++i) fades_[i]->setTarget(painted(segmentLookAt(i)), animation);
}

// `Transaction::current()` makes the change animate only when the caller is inside a
// `withAnimation` block.
void ControlPicker::refresh() {
    restyle(Transaction::current());
    update();
    announceSelection();
}

// Returns the first selected option, or nothing when the binding matches no option.
std::optional<std::size_t> ControlPicker::selectedIndex() const {
    for (std::size_t i = 0; i < model_.labels.size(); ++i) {
        if (model_.isSelected(i)) return i;
    }
    return std::nullopt;
}

// The checked-item notice is sent only in the segmented form, because only that form exposes
// accessible items.
void ControlPicker::announceSelection() {
    notifyAccessibleValue(this);
    if (std::optional<std::size_t> index = selectedIndex(); index && style() == PickerDisplayStyle::segmented) {
        notifyAccessibleItemChecked(this, int(*index));
    }
}

// The early return keeps `count - 1` from wrapping around as an unsigned value. For example, a
// 200-wide widget with padding 4, gap 6 and three options has an inner width of 192, so each
// segment is (192 - 12) / 3 = 60 wide and they start at x = 4, 70 and 136.
std::vector<QRectF> ControlPicker::segmentRects() {
    std::vector<QRectF> rects;
    std::size_t count = model_.labels.size();
    if (count == 0) return rects;
    SegmentedContainerLook container = containerLook();
    QRectF inner = QRectF(rect()).adjusted(container.padding, container.padding, -container.padding, -container.padding);
    double width = std::max(0.0, (inner.width() - container.gap * double(count - 1)) / double(count));
    for (std::size_t i = 0; i < count; ++i) {
        rects.emplace_back(inner.left() + double(i) * (width + container.gap), inner.top(), width, inner.height());
    }
    return rects;
}

// The hit test uses the rounded outline, so a point in a corner outside the radius or in a gap
// between segments hits nothing.
std::optional<std::size_t> ControlPicker::segmentAt(const QPointF& point) {
    if (style() != PickerDisplayStyle::segmented) return std::nullopt;
    std::vector<QRectF> rects = segmentRects();
    double radius = tokens().segmentCornerRadius;
    for (std::size_t i = 0; i < rects.size(); ++i) {
        if (roundedRectPath(rects[i], radius).contains(point)) return i;
    }
    return std::nullopt;
}

// The early return stops every mouse move over the same segment from restarting the fades.
void ControlPicker::setHovered(std::optional<std::size_t> index) {
    if (index == hovered_) return;
    hovered_ = index;
    restyle(tokens().animation);
}

// The write happens even when the option is already selected. Restyling inside the block lets
// `Transaction::current()` pick up `motionFast`.
void ControlPicker::clickSegment(std::size_t index) {
    if (index >= model_.labels.size()) return;
    withAnimation(tokens().animation, [&] {
        model_.write(index);
        restyle(Transaction::current());
    });
    announceSelection();
}

// `QPointer` makes the callback do nothing if the picker is destroyed before the menu returns. The
// index is checked again because the options may have changed while the menu was open.
void ControlPicker::openMenu() {
    QPointer<ControlPicker> self(this);
    presenter_->present(this, menuItems(), [self](std::size_t index) {
        if (!self || index >= self->model_.labels.size()) return;
        withAnimation(std::nullopt, [&] {
            self->model_.write(index);
            self->refresh();
        });
    });
}

// The menu width adds padding on both sides, the label, two spacings, the minimum spacer and the
// chevron, plus symbol and spacing when there is a symbol.
QSizeF ControlPicker::idealSize() {
    PickerTokens t = tokens();
    if (t.style == PickerDisplayStyle::menu) {
        MenuButtonLook look = menuLook();
        double width = look.paddingH * 2 + textWidth(look.label.font, look.label.text) + look.spacing * 2 +
                       look.minSpacer + look.chevronFont.size;
        if (look.symbol) width += look.symbolFont.size + look.spacing;
        double height = look.paddingV * 2 + std::max(lineHeight(look.label.font), look.symbolFont.size);
        return {std::ceil(width), std::ceil(height)};
    }
    // Every segment is sized as the widest one so that equal shares fit every label. With widest
    // 50, three options, padding 4 and gap 6, the width is 8 + 150 + 12 = 170.
    SegmentedContainerLook container = containerLook();
    double widest = 0;
    double tallest = 0;
    for (std::size_t i = 0; i < model_.labels.size(); ++i) {
        SegmentLook look = segmentLookAt(i);
        double width = look.paddingH * 2 + textWidth(look.label.font, look.label.text);
        if (look.symbol) width += look.symbolFont.size + look.spacing;
        widest = std::max(widest, width);
        tallest = std::max(tallest, look.paddingV * 2 + lineHeight(look.label.font));
    }
    double count = double(model_.labels.size());
    double width = container.padding * 2 + widest * count + container.gap * std::max(0.0, count - 1);
    double height = container.padding * 2 + tallest;
    return {std::ceil(width), std::ceil(height)};
}

// The cast is needed because reading tokens goes through non-const members.
QSize ControlPicker::sizeHint() const { return const_cast<ControlPicker*>(this)->idealSize().toSize(); }

QSize ControlPicker::minimumSizeHint() const {
    auto* self = const_cast<ControlPicker*>(this);
    QSize ideal = self->idealSize().toSize();
    // The menu button is never narrower than its text; segments may shrink and cut theirs.
    if (self->style() == PickerDisplayStyle::menu) return ideal;
    // The minimum width covers only the container padding, so segment labels are cut when space is
    // short.
    return {int(std::ceil(self->containerLook().padding * 2)), ideal.height()};
}

void ControlPicker::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    ColorContext colors = ColorContext::read(env_);
    if (style() == PickerDisplayStyle::menu) {
        MenuButtonLook look = menuLook();
        QRectF frame(rect());
        paintShape(painter, frame, look.shape, colors);
        QRectF content = frame.adjusted(look.paddingH, look.paddingV, -look.paddingH, -look.paddingV);
        double x = content.left();
        if (look.symbol) {
            drawSymbol(painter, QRectF(x, content.top(), look.symbolFont.size, content.height()), look.symbol,
                       look.symbolFont, toQColor(look.symbolColor, colors));
            x += look.symbolFont.size + look.spacing;
        }
        // The chevron is pinned to the right edge, and the label gets whatever is left between the
        // symbol and the chevron.
        double chevronLeft = content.right() - look.chevronFont.size;
        drawLine(painter, QRectF(x, content.top(), chevronLeft - look.spacing * 2 - look.minSpacer - x, content.height()),
                 look.label.text, look.label.font, toQColor(look.label.color, colors));
        drawSymbol(painter, QRectF(chevronLeft, content.top(), look.chevronFont.size, content.height()), look.chevron,
                   look.chevronFont, toQColor(look.chevronColor, colors));
        ring_->paint(painter, frame, look.shape.cornerRadius);
        return;
    }
    paintShape(painter, QRectF(rect()), containerLook().shape, colors);
    std::vector<QRectF> rects = segmentRects();
    for (std::size_t i = 0; i < rects.size(); ++i) {
        SegmentLook look = segmentLookAt(i);
        PaintedShape target = painted(look);
        // If the look changed without `restyle` reaching this fade, the fade is settled on the new
        // target before its current state is read.
        if (fades_[i]->target() != target) fades_[i]->settle(target);
        PaintedShape shown = fades_[i]->current();
        fillRoundedRect(painter, rects[i], look.shape.cornerRadius, shown.fill);
        strokeInside(painter, rects[i], look.shape.cornerRadius, shown.strokeWidth, shown.stroke);
        QRectF content = rects[i].adjusted(look.paddingH, look.paddingV, -look.paddingH, -look.paddingV);
        // The label is clamped to the room left after the symbol, and symbol plus label are then
        // centred together in the content rect.
        double labelWidth = std::min(textWidth(look.label.font, look.label.text),
                                     content.width() - (look.symbol ? look.symbolFont.size + look.spacing : 0));
        double used = labelWidth + (look.symbol ? look.symbolFont.size + look.spacing : 0);
        double x = content.center().x() - used / 2;
        if (look.symbol) {
            drawSymbol(painter, QRectF(x, content.top(), look.symbolFont.size, content.height()), look.symbol,
                       look.symbolFont, shown.symbol);
            x += look.symbolFont.size + look.spacing;
        }
        drawLine(painter, QRectF(x, content.top(), std::max(0.0, labelWidth) + 1, content.height()), look.label.text,
                 look.label.font, shown.text);
    }
    ring_->paint(painter, QRectF(rect()), containerLook().shape.cornerRadius);
}

void ControlPicker::keyPressEvent(QKeyEvent* event) {
    const bool menu = style() == PickerDisplayStyle::menu;
    // Alt+Down counts only when Alt is the sole modifier.
    const bool altDown = event->key() == Qt::Key_Down && event->modifiers() == Qt::AltModifier;
    if (menu && (isPressKey(event) || altDown || event->key() == Qt::Key_F4)) {
        openMenu();
        return;
    }
    if (std::optional<std::size_t> next = movedChoice(event, selectedIndex(), model_.labels.size())) {
        // Nothing is written or announced when the move would keep the same option, for example an
        // arrow press at the end of the row.
        if (next == selectedIndex()) return;
        // The menu form writes without animation and refreshes, while the segmented form goes
        // through `clickSegment` for its animation and bounds check.
        if (menu) {
            withAnimation(std::nullopt, [&] {
                model_.write(*next);
                refresh();
            });
        } else {
            clickSegment(*next);
        }
        return;
    }
    QWidget::keyPressEvent(event);
}

QAccessible::Role ControlPicker::accessibleRole() {
    return style() == PickerDisplayStyle::menu ? QAccessible::ComboBox : QAccessible::Grouping;
}

QString ControlPicker::accessibleValueText() { return QString::fromStdString(model_.selectionLabel()); }

std::vector<AccessibleItem> ControlPicker::accessibleItems() {
    std::vector<AccessibleItem> items;
    if (style() != PickerDisplayStyle::segmented) return items;
    std::vector<QRectF> rects = segmentRects();
    for (std::size_t i = 0; i < rects.size(); ++i) {
        items.push_back({QString::fromStdString(model_.labels[i]), QAccessible::RadioButton, rects[i], true,
                         model_.isSelected(i)});
    }
    return items;
}

std::optional<int> ControlPicker::focusedAccessibleItem() {
    if (style() != PickerDisplayStyle::segmented) return std::nullopt;
    std::optional<std::size_t> index = selectedIndex();
    // When nothing is selected, focus is reported on the first segment.
    return index ? std::optional<int>(int(*index)) : std::optional<int>(0);
}

void ControlPicker::pressAccessibleItem(int index) { clickSegment(std::size_t(index)); }

QStringList ControlPicker::accessibleActionNames() {
    if (style() != PickerDisplayStyle::menu) return {};
    return {QAccessibleActionInterface::showMenuAction()};
}

void ControlPicker::doAccessibleAction(const QString& name) {
    if (name == QAccessibleActionInterface::showMenuAction()) openMenu();
}

void ControlPicker::mouseMoveEvent(QMouseEvent* event) { setHovered(segmentAt(event->position())); }

void ControlPicker::leaveEvent(QEvent*) { setHovered(std::nullopt); }

void ControlPicker::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // In the menu form, 0 just marks a press on the button; in the segmented form an empty value
    // means the press missed every segment.
    pressed_ = style() == PickerDisplayStyle::menu ? std::optional<std::size_t>(0) : segmentAt(event->position());
}

void ControlPicker::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    std::optional<std::size_t> pressed = pressed_;
    pressed_.reset();
    if (!pressed) return;
    if (style() == PickerDisplayStyle::menu) {
        // The menu opens only when the release is still inside the widget.
        if (rect().contains(event->position().toPoint())) openMenu();
        return;
    }
    // A click counts only when press and release land on the same segment, so dragging off a
    // segment cancels it.
    if (segmentAt(event->position()) == pressed) clickSegment(*pressed);
}

}  // namespace componentkit
