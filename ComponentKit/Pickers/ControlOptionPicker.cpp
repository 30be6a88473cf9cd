/*
 * Draws one row of equal-width tiles, one per option, each a rounded box with an optional symbol
 * and a label below it, and writes the chosen option through the model. `tileLook` turns the
 * tokens and a tile's selected, hovered and pressed flags into a look, `painted` reduces that to a
 * `PaintedShape`, and each tile's `Fade` animates toward it while `paintEvent` draws the fade's
 * current value. Mouse and key handlers track hover and press by index and call `restyle`, and any
 * choice goes through `clickTile`. `fades_` must hold one fade per label, because painting indexes
 * it by tile.
 */
#include "ComponentKit/Pickers/ControlOptionPicker.h"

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

constexpr double kMaxBoxRadius = 10;
constexpr double kSymbolSize = 17;
constexpr double kLabelSize = 11;
constexpr double kSelectedFillFactor = 4.5;
constexpr double kHoverFillFactor = 2.5;
constexpr double kSelectedBorderOpacity = 0.65;
constexpr double kSelectedBorderFactor = 2.5;
constexpr double kHoverBorderFactor = 2;
constexpr double kSelectedSymbolScale = 1.08;
constexpr double kPressedScale = 0.95;
constexpr double kHoverScale = 1.015;

}  // namespace

TileLook tileLook(const TileTokens& tokens, const std::string& label, const std::optional<std::string>& symbol,
                  const TileState& state) {
    TileLook look;
    // The token radius is capped: a token of 14 gives 10, and a token of 6 stays 6.
    look.box.cornerRadius = std::min(tokens.cornerRadius, kMaxBoxRadius);
    Color primary = Color::primary();
    // Selection is checked before hover, so a hovered selected tile keeps its tint. With a fill
    // opacity of 0.05, for example, the selected fill is 0.05 × 4.5 = 0.225.
    if (state.isSelected) {
        look.box.fill = tokens.tintColor.opacity(tokens.fillOpacity * kSelectedFillFactor);
        look.box.stroke = StrokeLook{tokens.tintColor.opacity(kSelectedBorderOpacity),
                                     tokens.borderWidth * kSelectedBorderFactor};
    } else if (state.isHovering) {
        look.box.fill = primary.opacity(tokens.fillOpacity * kHoverFillFactor);
        look.box.stroke = StrokeLook{primary.opacity(tokens.borderOpacity * kHoverBorderFactor), tokens.borderWidth};
    } else {
        look.box.fill = primary.opacity(tokens.fillOpacity);
        look.box.stroke = StrokeLook{primary.opacity(tokens.borderOpacity), tokens.borderWidth};
    }
    // The box holds only the symbol. The label sits below it, so the tile is taller than this.
    look.boxHeight = tokens.minControlHeight + tokens.spacing.lg;
    look.symbol = symbol;
    look.symbolFont = Font::system(kSymbolSize, FontWeight::medium);
    look.symbolColor = state.isSelected ? tokens.tintColor : Color::secondary();
    look.symbolScale = state.isSelected ? kSelectedSymbolScale : 1.0;
    look.label = {label, Font::system(kLabelSize, state.isSelected ? FontWeight::semibold : FontWeight::medium),
                  state.isSelected ? primary : Color::secondary()};
    look.labelGap = tokens.spacing.sm;
    // A press outranks hover, and a selected tile does not grow when hovered.
    look.scale = state.isPressed                        ? kPressedScale
                 : state.isHovering && !state.isSelected ? kHoverScale
                                                         : 1.0;
    return look;
}

ControlOptionPicker::ControlOptionPicker(QWidget* parent) : QWidget(parent), env_(this), ring_(new FocusRing(this)) {
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // An environment change applies at once with no animation. It also updates the geometry,
    // because the tile height comes from the tokens.
    env_.setCallback([this] {
        restyle(std::nullopt);
        updateGeometry();
    });
    adoptAccessibility(this);
}

void ControlOptionPicker::setModel(Model model) {
    model_ = std::move(model);
    // The old indices may not fit the new options, so hover and press are cleared. The fades are
    // rebuilt one per label and start without any animation in progress.
    hovered_.reset();
    pressed_.reset();
    fades_.clear();
    for (std::size_t i = 0; i < model_.labels.size(); ++i) fades_.push_back(std::make_unique<Fade<PaintedShape>>(this));
    restyle(std::nullopt);
    updateGeometry();
}

TileTokens ControlOptionPicker::tokens() { return TileTokens::read(env_); }

TileState ControlOptionPicker::stateAt(std::size_t index) {
    return {model_.isSelected(index), hovered_ == index, pressed_ == index};
}

TileLook ControlOptionPicker::tileLookAt(std::size_t index) {
    return tileLook(tokens(), model_.labels[index], model_.symbols[index], stateAt(index));
}

// `tileLook` sets the fill and the stroke on every branch, so these dereferences hold for any look
// it builds.
PaintedShape ControlOptionPicker::painted(const TileLook& look) {
    ColorContext colors = ColorContext::read(env_);
    return {toQColor(*look.box.fill, colors),         toQColor(look.box.stroke->color, colors),
            look.box.stroke->width,                   look.scale,
            toQColor(look.label.color, colors),       toQColor(look.symbolColor, colors),
            look.symbolScale};
}

void ControlOptionPicker::restyle(const std::optional<Animation>& animation) {
    for (std::size_t i = 0; i < fades_.size(); ++i) fades_[i]->setTarget(painted(tileLookAt(i)), animation);
}

void ControlOptionPicker::refresh() {
    // This uses the animation of the transaction that is current, if there is one, so outside
    // changes to the selection animate with it.
    restyle(Transaction::current());
    update();
    notifyAccessibleValue(this);
}

// This returns the first option the model reports as selected, or none if no option matches.
std::optional<std::size_t> ControlOptionPicker::selectedIndex() const {
    for (std::size_t i = 0; i < model_.labels.size(); ++i) {
        if (model_.isSelected(i)) return i;
    }
    return std::nullopt;
}

double ControlOptionPicker::tileHeight() {
    TileTokens t = tokens();
    // The height is the box, then the label gap, then one line of the semibold label font, which
    // is the heavier of the two weights a label uses.
    return t.minControlHeight + t.spacing.lg + t.spacing.sm + lineHeight(Font::system(kLabelSize, FontWeight::semibold));
}

std::vector<QRectF> ControlOptionPicker::tileRects() {
    std::vector<QRectF> rects;
    std::size_t count = model_.labels.size();
    if (count == 0) return rects;
    double gap = tokens().spacing.sm;
    // For example, a width of 300 with 3 tiles and a gap of 8 gives (300 − 16) / 3 ≈ 94.7 per
    // tile. A widget that is too narrow gives zero-width tiles, not negative ones, and the row is
    // centred vertically.
    double width = std::max(0.0, (double(this->width()) - gap * double(count - 1)) / double(count));
    double height = tileHeight();
    double top = (double(this->height()) - height) / 2;
    for (std::size_t i = 0; i < count; ++i) rects.emplace_back(double(i) * (width + gap), top, width, height);
    return rects;
}

std::optional<std::size_t> ControlOptionPicker::tileAt(const QPointF& point) {
    std::vector<QRectF> rects = tileRects();
    for (std::size_t i = 0; i < rects.size(); ++i) {
        if (rects[i].contains(point)) return i;
    }
    return std::nullopt;
}

void ControlOptionPicker::clickTile(std::size_t index) {
    // An index past the end is ignored.
    if (index >= model_.labels.size()) return;
    // The write and the restyle share one transaction, so the fades take its animation.
    withAnimation(tokens().animation, [&] {
        model_.write(index);
        restyle(Transaction::current());
    });
    notifyAccessibleValue(this);
    notifyAccessibleItemChecked(this, int(index));
}

QSize ControlOptionPicker::sizeHint() const {
    // `tokens()` and `tileHeight()` are not const, so the hint calls them through a non-const
    // pointer.
    auto* self = const_cast<ControlOptionPicker*>(this);
    double widest = 0;
    for (const std::string& label : model_.labels) {
        widest = std::max(widest, textWidth(Font::system(kLabelSize, FontWeight::semibold), label));
    }
    // Each tile is at least as wide as its box is tall. With labels 40 wide and a box of 44, three
    // tiles with a gap of 8 need 44 × 3 + 16 = 148.
    widest = std::max(widest, self->tokens().minControlHeight + self->tokens().spacing.lg);
    double count = double(model_.labels.size());
    double width = widest * count + self->tokens().spacing.sm * std::max(0.0, count - 1);
    return {int(std::ceil(width)), int(std::ceil(self->tileHeight()))};
}

// The width may shrink to zero, while the height stays the full tile height.
QSize ControlOptionPicker::minimumSizeHint() const { return {0, sizeHint().height()}; }

void ControlOptionPicker::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    std::vector<QRectF> rects = tileRects();
    for (std::size_t i = 0; i < rects.size(); ++i) {
        TileLook look = tileLookAt(i);
        PaintedShape target = painted(look);
        // A target that changed without a `restyle`, such as a model read giving a new selection,
        // jumps to its value here instead of fading.
        if (fades_[i]->target() != target) fades_[i]->settle(target);
        PaintedShape shown = fades_[i]->current();
        painter.save();
        // The scale covers the whole tile, label included, and the box inside it.
        scaleAbout(painter, rects[i], shown.scale);
        QRectF box(rects[i].left(), rects[i].top(), rects[i].width(), look.boxHeight);
        fillRoundedRect(painter, box, look.box.cornerRadius, shown.fill);
        strokeInside(painter, box, look.box.cornerRadius, shown.strokeWidth, shown.stroke);
        if (look.symbol) {
            painter.save();
            // The symbol gets its own scale about the box centre, on top of the tile's scale.
            painter.translate(box.center());
            painter.scale(shown.symbolScale, shown.symbolScale);
            painter.translate(-box.center());
            drawSymbol(painter, box, look.symbol, look.symbolFont, shown.symbol);
            painter.restore();
        }
        QRectF labelRect(rects[i].left(), box.bottom() + look.labelGap, rects[i].width(),
                         rects[i].bottom() - box.bottom() - look.labelGap);
        drawLine(painter, labelRect, look.label.text, look.label.font, shown.text, Qt::AlignCenter);
        painter.restore();
    }
    // The ring marks the tile the arrows act on.
    if (std::optional<int> focused = focusedAccessibleItem(); focused && std::size_t(*focused) < rects.size()) {
        TileLook look = tileLookAt(std::size_t(*focused));
        QRectF tile = rects[std::size_t(*focused)];
        ring_->paint(painter, QRectF(tile.left(), tile.top(), tile.width(), look.boxHeight), look.box.cornerRadius);
    }
}

void ControlOptionPicker::keyPressEvent(QKeyEvent* event) {
    // An arrow that lands on the current choice is still consumed but writes nothing.
    if (std::optional<std::size_t> next = movedChoice(event, selectedIndex(), model_.labels.size())) {
        if (next != selectedIndex()) clickTile(*next);
        return;
    }
    QWidget::keyPressEvent(event);
}

QString ControlOptionPicker::accessibleValueText() { return QString::fromStdString(model_.selectionLabel()); }

std::vector<AccessibleItem> ControlOptionPicker::accessibleItems() {
    std::vector<AccessibleItem> items;
    std::vector<QRectF> rects = tileRects();
    for (std::size_t i = 0; i < rects.size(); ++i) {
        items.push_back({QString::fromStdString(model_.labels[i]), QAccessible::RadioButton, rects[i], true,
                         model_.isSelected(i)});
    }
    return items;
}

std::optional<int> ControlOptionPicker::focusedAccessibleItem() {
    if (model_.labels.empty()) return std::nullopt;
    // The arrows act on the selected tile, or on the first tile when nothing is selected.
    return int(selectedIndex().value_or(0));
}

void ControlOptionPicker::mouseMoveEvent(QMouseEvent* event) {
    std::optional<std::size_t> at = tileAt(event->position());
    // Restyling happens only when the pointer crosses into a different tile or into a gap.
    if (at == hovered_) return;
    hovered_ = at;
    restyle(tokens().animation);
}

void ControlOptionPicker::leaveEvent(QEvent*) {
    if (!hovered_) return;
    hovered_.reset();
    restyle(tokens().animation);
}

void ControlOptionPicker::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // A press outside every tile stores none, so its release can never click.
    pressed_ = tileAt(event->position());
    restyle(tokens().animation);
}

void ControlOptionPicker::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    std::optional<std::size_t> pressed = pressed_;
    pressed_.reset();
    restyle(tokens().animation);
    // A click counts only when the release lands on the tile that was pressed. Dragging off the
    // tile cancels it, though the pressed look is cleared either way.
    if (pressed && tileAt(event->position()) == pressed) clickTile(*pressed);
}

}  // namespace componentkit
