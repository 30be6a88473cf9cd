/*
 * Implements a dropdown: a trigger control that owns the model and a DropdownList popup that lives
 * in the window rather than inside the control, so it is never clipped by the control's
 * containers. Looks come from pure functions of the tokens; the trigger's colours pass through two
 * fades that restyle retargets on hover and expansion. Expanding creates a list that places itself
 * under the control and re-places itself whenever the control or any ancestor moves, resizes,
 * shows or hides. Its presence value animates from 0 to 1 and drives opacity and a scale from the
 * top centre. Dismissing animates back to 0 and the list then deletes itself. Row highlights fade
 * through one Fade per row. All keyboard handling sits in the control: opening, closing, moving
 * the highlight, and picking the highlighted row.
 */
#include "ComponentKit/Pickers/ControlDropdown.h"

#include "ComponentKit/Accessibility/ControlKeys.h"
#include "ComponentKit/Accessibility/FocusRing.h"

#include "ComponentKit/Painting.h"
#include "ComponentKit/Pickers/TextDrawing.h"
#include "ComponentKit/QtFrameClock.h"
#include "ComponentKit/Transaction.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace componentkit {

namespace {

// With inlinePaddingV 6, dropdownHeight gives 6 + 6 + 20 = 32.
constexpr double kTriggerContentHeight = 20;
constexpr double kMaxListRadius = 10;
constexpr double kMaxListHeight = 220;
constexpr double kOpeningScale = 0.94;
constexpr double kDividerOpacity = 0.5;
constexpr double kDividerThickness = 1;
constexpr double kListFillFactor = 0.5;
constexpr double kOpenTriggerFillFactor = 2.5;
constexpr double kHoverTriggerFillFactor = 3;
constexpr double kTriggerFillFactor = 2;
constexpr double kOpenTriggerStrokeOpacity = 0.35;
constexpr double kOpenChevronOpacity = 0.8;
constexpr double kChevronOpacity = 0.7;
constexpr double kChosenRowFillFactor = 3;
constexpr double kHoverRowFillFactor = 2.5;
constexpr Shadow kFirstListShadow{Color::black(0.12), 12, 0, 4};
constexpr Shadow kSecondListShadow{Color::black(0.06), 4, 0, 2};

// The platform window background of each scheme.
Color windowBackground(platform::ColorScheme scheme) {
    // Painted opaque beneath the list's translucent fill, so content behind the popup never shows
    // through.
    switch (scheme) {
        case platform::ColorScheme::light: return Color::grey(0.925);
        case platform::ColorScheme::dark: return Color::grey(0.196);
    }
    return Color::grey(0.925);
}

}  // namespace

double dropdownHeight(const DropdownTokens& tokens) { return 2 * tokens.inlinePaddingV + kTriggerContentHeight; }

DropdownTriggerLook dropdownTriggerLook(const DropdownTokens& tokens, const std::string& label, bool hasSymbols,
                                        const std::optional<std::string>& symbol, bool isExpanded, bool isHovering) {
    DropdownTriggerLook look;
    Color primary = Color::primary();
    look.shape.cornerRadius = tokens.inlineCornerRadius;
    // Expanded wins over hover. With fillOpacity 0.04 the fill is tint at 0.1 when expanded,
    // primary at 0.12 on hover and primary at 0.08 otherwise.
    if (isExpanded) {
        look.shape.fill = tokens.tintColor.opacity(tokens.fillOpacity * kOpenTriggerFillFactor);
        look.shape.stroke = StrokeLook{tokens.tintColor.opacity(kOpenTriggerStrokeOpacity), tokens.borderWidth};
    } else {
        double factor = isHovering ? kHoverTriggerFillFactor : kTriggerFillFactor;
        look.shape.fill = primary.opacity(tokens.fillOpacity * factor);
        look.shape.stroke = StrokeLook{primary.opacity(tokens.borderOpacity), tokens.borderWidth};
    }
    look.hasSymbolColumn = hasSymbols;
    // Without a symbol column the symbol is dropped and the column takes no width.
    look.symbol = hasSymbols ? symbol : std::nullopt;
    look.symbolFont = Font::system(tokens.typography.captionSize, FontWeight::medium);
    look.symbolColor = isExpanded ? tokens.tintColor : Color::secondary();
    look.symbolColumnWidth = hasSymbols ? tokens.iconSize : 0;
    look.label = {label, Font::system(tokens.typography.labelSize, FontWeight::medium),
                  isExpanded ? tokens.tintColor : primary};
    look.minSpacer = tokens.spacing.xs;
    look.chevronFont = Font::system(tokens.typography.microSize, FontWeight::semibold);
    look.chevronColor = isExpanded ? tokens.tintColor.opacity(kOpenChevronOpacity) : Color::secondary().opacity(kChevronOpacity);
    look.spacing = tokens.spacing.xs;
    look.paddingH = tokens.inlinePaddingH;
    look.paddingV = tokens.inlinePaddingV;
    return look;
}

DropdownListLook dropdownListLook(const DropdownTokens& tokens) {
    DropdownListLook look;
    // The list's corner radius never exceeds 10, whatever the token.
    look.cornerRadius = std::min(tokens.cornerRadius, kMaxListRadius);
    look.background = windowBackground(tokens.colorScheme);
    look.fill = Color::primary().opacity(tokens.fillOpacity * kListFillFactor);
    look.stroke = StrokeLook{Color::primary().opacity(tokens.borderOpacity), tokens.borderWidth};
    look.firstShadow = kFirstListShadow;
    look.secondShadow = kSecondListShadow;
    // The list starts one xs step below the trigger's bottom edge.
    look.top = dropdownHeight(tokens) + tokens.spacing.xs;
    look.paddingV = tokens.spacing.xs;
    look.maxHeight = kMaxListHeight;
    look.dividerInset = tokens.inlinePaddingH;
    look.dividerOpacity = kDividerOpacity;
    look.openingScale = kOpeningScale;
    return look;
}

DropdownRowLook dropdownRowLook(const DropdownTokens& tokens, const std::string& label,
                                const std::optional<std::string>& symbol, bool isSelected, bool isHovering) {
    DropdownRowLook look;
    // Selection wins over hover; a row that is neither gets a clear background.
    look.background = isSelected   ? tokens.tintColor.opacity(tokens.fillOpacity * kChosenRowFillFactor)
                      : isHovering ? Color::primary().opacity(tokens.fillOpacity * kHoverRowFillFactor)
                                   : Color::clear();
    look.backgroundInset = tokens.spacing.xs;
    look.backgroundRadius = tokens.spacing.sm;
    look.symbolColumnWidth = tokens.iconSize;
    look.symbol = symbol;
    look.symbolFont = Font::system(tokens.typography.labelSize, FontWeight::medium);
    look.symbolColor = isSelected ? tokens.tintColor : Color::secondary();
    look.label = {label, Font::system(tokens.typography.labelSize, isSelected ? FontWeight::semibold : FontWeight::regular),
                  isSelected ? tokens.tintColor : Color::primary()};
    look.minSpacer = tokens.spacing.xs;
    look.showsCheckmark = isSelected;
    look.checkmarkFont = Font::system(tokens.typography.microSize, FontWeight::bold);
    look.checkmarkColor = tokens.tintColor;
    look.spacing = tokens.spacing.xs;
    look.paddingH = tokens.inlinePaddingH;
    look.paddingV = tokens.spacing.sm;
    return look;
}

// ---- the list ----

DropdownList::DropdownList(ControlDropdown* control, QWidget* window)
    : QWidget(window), control_(control), env_(control), presence_(frameClockFor(control), 0) {
    // Tracking delivers moves without a pressed button, which is what hover needs.
    setMouseTracking(true);
    presence_.setOnChange([this](double) {
        update();
        // Each presence step repaints; once a dismissal has finished animating, the list deletes
        // itself.
        if (closing_ && !presence_.isAnimating()) deleteLater();
    });
    // A token change can alter the list's size and position as well as its colours.
    env_.setCallback([this] {
        place();
        update();
    });
    for (std::size_t i = 0; i < rowCount(); ++i) rowFades_.push_back(std::make_unique<Fade<PaintedShape>>(this));
    watchAncestors();
    place();
    // Raised above its window siblings so the popup covers the content beside the control.
    raise();
    show();
}

std::size_t DropdownList::rowCount() const { return control_ ? control_->model_.labels.size() : 0; }

DropdownListLook DropdownList::look() { return dropdownListLook(DropdownTokens::read(env_)); }

DropdownRowLook DropdownList::rowLookAt(std::size_t index) {
    // The index must be below rowCount(); symbols is indexed in step with labels.
    const auto& model = control_->model_;
    return dropdownRowLook(DropdownTokens::read(env_), model.labels[index], model.symbols[index],
                           model.isSelected(index), hovered_ == index);
}

double DropdownList::rowHeight() {
    DropdownTokens tokens = DropdownTokens::read(env_);
    Font font = Font::system(tokens.typography.labelSize, FontWeight::semibold);
    // Measured with the semibold font a selected row uses, so every row has the same height: the
    // line height rounded up, plus sm above and below.
    return std::ceil(std::max(lineHeight(font), tokens.typography.labelSize)) + 2 * tokens.spacing.sm;
}

double DropdownList::contentHeight() {
    std::size_t count = rowCount();
    double dividers = count > 1 ? double(count - 1) * kDividerThickness : 0;
    // Three rows of 28 with padding 4 and 1-point dividers give 8 + 84 + 2 = 94.
    return 2 * look().paddingV + double(count) * rowHeight() + dividers;
}

double DropdownList::visibleHeight() { return std::min(contentHeight(), look().maxHeight); }

bool DropdownList::isScrollable() { return contentHeight() > look().maxHeight; }

void DropdownList::scrollBy(double points) {
    double limit = std::max(0.0, contentHeight() - visibleHeight());
    // The offset stays between 0 and the hidden height; an unchanged offset skips the repaint.
    double offset = std::clamp(scrollOffset_ + points, 0.0, limit);
    if (offset == scrollOffset_) return;
    scrollOffset_ = offset;
    // The rows have moved under the cursor, so the old hover would mark the wrong row.
    if (hovered_) hoverRow(std::nullopt);
    update();
}

double DropdownList::margin() {
    // Room for the larger shadow's blur and offset.
    return kFirstListShadow.radius + kFirstListShadow.y + 2;
}

QRectF DropdownList::listRect() {
    if (!control_ || !parentWidget()) return {};
    QPoint origin = control_->mapTo(parentWidget(), QPoint(0, 0));
    // In the window's coordinates: the control's left and width, starting look().top below the
    // control's top.
    return QRectF(origin.x(), origin.y() + look().top, control_->width(), visibleHeight());
}

void DropdownList::place() {
    QRectF list = listRect();
    double m = margin();
    // The widget extends past the list by the margin on every side, and toAlignedRect rounds
    // outwards to whole pixels.
    setGeometry(list.adjusted(-m, -m, m, m).toAlignedRect());
}

void DropdownList::watchAncestors() {
    // Filters the control and every ancestor below the window, so moving any container moves the
    // list too.
    for (QWidget* widget = control_; widget && widget != parentWidget(); widget = widget->parentWidget()) {
        widget->installEventFilter(this);
    }
}

bool DropdownList::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::LayoutRequest: place(); break;
        // The list shows only while its control does, as when a tab holding it is switched away.
        case QEvent::Show:
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
        case QEvent::Hide:
            if (control_ && parentWidget()) setVisible(control_->isVisibleTo(parentWidget()));
            break;
        default: break;
    }
    // Returning false lets every watched event reach its widget unchanged.
    return false;
}

QRectF DropdownList::rowRect(std::size_t index) {
    QRectF list = listRect().translated(-QPointF(geometry().topLeft()));
    // In this widget's coordinates: row i starts at paddingV + i × (rowHeight + divider) − scroll,
    // so with padding 4, rows of 28 and scroll 10, row 2 starts at 4 + 58 − 10 = 52 below the
    // list's top.
    double top = list.top() + look().paddingV + double(index) * (rowHeight() + kDividerThickness) - scrollOffset_;
    return {list.left(), top, list.width(), rowHeight()};
}

std::optional<std::size_t> DropdownList::rowAt(const QPointF& point) {
    QRectF list = listRect().translated(-QPointF(geometry().topLeft()));
    // Points outside the visible list never hit a row, even one scrolled out beneath them; the
    // gaps on dividers and padding hit nothing either.
    if (!list.contains(point)) return std::nullopt;
    for (std::size_t i = 0; i < rowCount(); ++i) {
        if (rowRect(i).contains(point)) return i;
    }
    return std::nullopt;
}

void DropdownList::optionsChanged() {
    // Keeps one fade per row, drops a hover past the new end and keeps the scroll offset within
    // the new range.
    const std::size_t count = rowCount();
    while (rowFades_.size() > count) rowFades_.pop_back();
    while (rowFades_.size() < count) rowFades_.push_back(std::make_unique<Fade<PaintedShape>>(this));
    if (hovered_ && *hovered_ >= count) hovered_.reset();
    scrollOffset_ = std::clamp(scrollOffset_, 0.0, std::max(0.0, contentHeight() - visibleHeight()));
    place();
    update();
}

void DropdownList::hoverRow(std::optional<std::size_t> index) {
    if (index == hovered_ || !control_) return;
    // An out-of-range index counts as no row.
    if (index && *index >= rowCount()) index.reset();
    std::optional<std::size_t> previous = hovered_;
    if (previous && *previous >= rowCount()) previous.reset();
    // hovered_ is set before the looks are read, so rowLookAt already reflects the new hover.
    hovered_ = index;
    ColorContext colors = ColorContext::read(env_);
    Animation fast = DropdownTokens::read(env_).motionFast;
    // Both the row losing the hover and the row gaining it fade to their new backgrounds with the
    // fast motion token.
    withAnimation(fast, [&] {
        for (auto row : {previous, index}) {
            if (!row) continue;
            PaintedShape target;
            target.fill = toQColor(rowLookAt(*row).background, colors);
            rowFades_[*row]->setTarget(target, Transaction::current());
        }
    });
}

void DropdownList::highlightRow(std::size_t index) {
    if (index >= rowCount()) return;
    QRectF box = listRect().translated(-QPointF(geometry().topLeft()));
    QRectF row = rowRect(index);
    // Scrolls just far enough to show the row plus the padding, then hovers it; the keyboard
    // highlight uses this path.
    if (row.top() < box.top()) scrollBy(row.top() - box.top() - look().paddingV);
    else if (row.bottom() > box.bottom()) scrollBy(row.bottom() - box.bottom() + look().paddingV);
    hoverRow(index);
}

void DropdownList::clickRow(std::size_t index) {
    // Ignored while closing, so a click during the fade-out changes nothing.
    if (control_ && !closing_ && index < rowCount()) control_->pick(index);
}

void DropdownList::present(const Animation& animation) {
    closing_ = false;
    presence_.setClock(frameClockFor(control_));
    presence_.animateTo(1, animation);
}

void DropdownList::dismiss(const std::optional<Animation>& animation) {
    closing_ = true;
    // Mouse events pass through while the list fades out, so clicks reach whatever lies
    // underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // With no animation, or once the control is gone, the list is deleted without a fade.
    if (!animation || !control_) {
        deleteLater();
        return;
    }
    presence_.setClock(frameClockFor(control_));
    presence_.animateTo(0, *animation);
    // An animation that ends at once never produces a later step to trigger the deletion, so the
    // list deletes itself here.
    if (!presence_.isAnimating()) deleteLater();
}

void DropdownList::paintEvent(QPaintEvent*) {
    if (!control_) return;
    DropdownListLook list = look();
    ColorContext colors = ColorContext::read(env_);
    QRectF box = listRect().translated(-QPointF(geometry().topLeft()));
    // The opacity is clamped, but the scale below uses the raw value, so a spring's overshoot
    // briefly shows the list slightly larger than full size.
    double shown = std::clamp(presence_.value(), 0.0, 1.0);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(shown);
    // The scale runs from openingScale up to 1: with 0.94 and presence 0.5 it is 0.97, anchored at
    // the top centre so the list grows down from the trigger.
    double scale = list.openingScale + (1 - list.openingScale) * presence_.value();
    QPointF anchor(box.center().x(), box.top());
    painter.translate(anchor);
    painter.scale(scale, scale);
    painter.translate(-anchor);

    paintShadow(painter, box, list.cornerRadius, list.firstShadow, colors);
    paintShadow(painter, box, list.cornerRadius, list.secondShadow, colors);
    // The opaque window colour goes under the translucent fill.
    fillRoundedRect(painter, box, list.cornerRadius, toQColor(list.background, colors));
    fillRoundedRect(painter, box, list.cornerRadius, toQColor(list.fill, colors));

    painter.save();
    // Clipping to the rounded outline cuts partly scrolled rows at the corners.
    painter.setClipPath(roundedRectPath(box, list.cornerRadius));
    // The minimum guards against a model that has grown before optionsChanged adds fades.
    for (std::size_t i = 0; i < std::min(rowCount(), rowFades_.size()); ++i) {
        QRectF row = rowRect(i);
        // Rows wholly outside the visible box are skipped.
        if (row.bottom() < box.top() || row.top() > box.bottom()) continue;
        DropdownRowLook look = rowLookAt(i);
        QColor target = toQColor(look.background, colors);
        // A background that changed without going through hoverRow, such as a new selection, snaps
        // to its colour without a fade.
        if (!rowFades_[i]->target() || rowFades_[i]->target()->fill != target) {
            PaintedShape settled;
            settled.fill = target;
            rowFades_[i]->settle(settled);
        }
        QRectF background = row.adjusted(look.backgroundInset, 0, -look.backgroundInset, 0);
        fillRoundedRect(painter, background, look.backgroundRadius, rowFades_[i]->current().fill);
        QRectF content = row.adjusted(look.paddingH, look.paddingV, -look.paddingH, -look.paddingV);
        QRectF column(content.left(), content.top(), look.symbolColumnWidth, content.height());
        drawSymbol(painter, column, look.symbol, look.symbolFont, toQColor(look.symbolColor, colors));
        double textLeft = column.right() + look.spacing;
        double right = content.right();
        if (look.showsCheckmark) {
            // The checkmark takes a square of the checkmark font's size at the trailing edge, and
            // the label ends before it.
            QRectF check(right - look.checkmarkFont.size, content.top(), look.checkmarkFont.size, content.height());
            drawSymbol(painter, check, std::string("checkmark"), look.checkmarkFont, toQColor(look.checkmarkColor, colors));
            right = check.left() - look.spacing;
        }
        drawLine(painter, QRectF(textLeft, content.top(), right - look.minSpacer - look.spacing - textLeft, content.height()),
                 look.label.text, look.label.font, toQColor(look.label.color, colors));
        // A divider runs along each row's bottom except the last, inset by dividerInset at both
        // ends.
        if (i + 1 < rowCount()) {
            QColor divider = toQColor(Color::foreground(Color::Level::quaternary).opacity(list.dividerOpacity), colors);
            painter.fillRect(QRectF(row.left() + list.dividerInset, row.bottom(), row.width() - 2 * list.dividerInset,
                                    kDividerThickness),
                             divider);
        }
    }
    if (isScrollable()) {
        // The scroll indicator, always visible.
        double ratio = visibleHeight() / contentHeight();
        // The track is inset 4 at each end. Visible 220 of 440 gives ratio 0.5, track 212, knob
        // 106 and travel 220; at offset 110 the knob sits at 4 + 106 × 0.5 = 57 below the top.
        double track = box.height() - 8;
        double knob = std::max(16.0, track * ratio);
        double travel = contentHeight() - visibleHeight();
        double y = box.top() + 4 + (travel > 0 ? (track - knob) * scrollOffset_ / travel : 0);
        fillRoundedRect(painter, QRectF(box.right() - 7, y, 4, knob), 2, toQColor(Color::secondary().opacity(0.6), colors));
    }
    painter.restore();
    // Drawn after the clip is restored, so the border lies on top of the rows and is never cut.
    strokeInside(painter, box, list.cornerRadius, list.stroke.width, toQColor(list.stroke.color, colors));
}

void DropdownList::mouseMoveEvent(QMouseEvent* event) { hoverRow(rowAt(event->position())); }

void DropdownList::leaveEvent(QEvent*) { hoverRow(std::nullopt); }

void DropdownList::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // Rows are picked on release, so a press can still be dragged off a row to cancel.
    if (auto row = rowAt(event->position())) clickRow(*row);
}

void DropdownList::wheelEvent(QWheelEvent* event) {
    if (!isScrollable()) {
        // Ignored when there is nothing to scroll, so the wheel reaches the widgets behind.
        event->ignore();
        return;
    }
    QPoint pixels = event->pixelDelta();
    // Pixel deltas are used when the device gives them; otherwise each 120-unit notch scrolls one
    // row height. The sign is flipped so turning the wheel up lowers the offset.
    double delta = !pixels.isNull() ? -pixels.y() : -event->angleDelta().y() / 120.0 * rowHeight();
    scrollBy(delta);
    event->accept();
}

// ---- the control ----

ControlDropdown::ControlDropdown(QWidget* parent)
    : QWidget(parent), env_(this), shapeFade_(this), contentFade_(this), ring_(new FocusRing(this)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
    env_.setCallback([this] {
        // A token change restyles without animation and asks for a new layout, since the height
        // comes from tokens.
        restyle(std::nullopt, std::nullopt);
        updateGeometry();
    });
    adoptAccessibility(this);
}

ControlDropdown::~ControlDropdown() {
    // The list is a child of the window, not of this control, so without this delete it would
    // outlive the control.
    if (list_) delete list_.data();
}

DropdownTokens ControlDropdown::tokens() { return DropdownTokens::read(env_); }

DropdownTriggerLook ControlDropdown::triggerLook() {
    // Either model callback may be missing: the label is then empty and there is no symbol.
    return dropdownTriggerLook(tokens(), model_.selectionLabel ? model_.selectionLabel() : std::string(),
                               model_.hasSymbols, model_.selectionSymbol ? model_.selectionSymbol() : std::nullopt,
                               expanded_, hoveringTrigger_);
}

// A list that is fading out counts as closed for keyboard and accessibility purposes.
DropdownList* ControlDropdown::list() const { return list_ && !list_->isClosing() ? list_.data() : nullptr; }

PaintedShape ControlDropdown::paintedShape(const DropdownTriggerLook& look) {
    ColorContext colors = ColorContext::read(env_);
    PaintedShape shape;
    // dropdownTriggerLook sets both fill and stroke in each branch, so the dereferences always
    // have a value.
    shape.fill = toQColor(*look.shape.fill, colors);
    shape.stroke = toQColor(look.shape.stroke->color, colors);
    shape.strokeWidth = look.shape.stroke->width;
    return shape;
}

PaintedShape ControlDropdown::paintedContent(const DropdownTriggerLook& look) {
    ColorContext colors = ColorContext::read(env_);
    PaintedShape content;
    content.text = toQColor(look.label.color, colors);
    content.symbol = toQColor(look.symbolColor, colors);
    // The chevron colour travels in the fill slot of the content fade.
    content.fill = toQColor(look.chevronColor, colors);
    return content;
}

void ControlDropdown::restyle(const std::optional<Animation>& shapeAnimation,
                              const std::optional<Animation>& contentAnimation) {
    DropdownTriggerLook look = triggerLook();
    // The shape fades with the given animation; on expansion the content uses the fast motion
    // token.
    shapeFade_.setTarget(paintedShape(look), shapeAnimation);
    contentFade_.setTarget(paintedContent(look), contentAnimation);
}

void ControlDropdown::setExpanded(bool expanded, const Animation& animation) {
    withAnimation(animation, [&] {
        expanded_ = expanded;
        if (expanded) {
            // A list that is still fading out is deleted at once, so only one list exists at a
            // time.
            if (list_) delete list_.data();
            list_ = new DropdownList(this, window());
            list_->present(animation);
        } else if (list_) {
            list_->dismiss(animation);
        }
        restyle(animation, tokens().motionFast);
    });
    QAccessible::State changed;
    changed.expanded = true;
    // Both flags are marked as changed, so assistive tools reread the expanded state whichever way
    // it went.
    changed.collapsed = true;
    notifyAccessibleState(this, changed);
}

void ControlDropdown::toggle() { setExpanded(!expanded_, tokens().motionInteractive); }

void ControlDropdown::close() { setExpanded(false, tokens().motionInteractive); }

void ControlDropdown::pick(std::size_t index) {
    if (index >= model_.labels.size()) return;
    // The write runs inside the fast animation, so views bound to the model animate the change.
    withAnimation(tokens().motionFast, [&] {
        model_.write(index);
        update();
    });
    close();
    notifyAccessibleValue(this);
}

QSize ControlDropdown::sizeHint() const {
    auto* self = const_cast<ControlDropdown*>(this);
    DropdownTriggerLook look = self->triggerLook();
    // Padding on both sides, the symbol column and its gap, the label, two spacings, the spacer
    // and the chevron's square.
    double width = 2 * look.paddingH + look.symbolColumnWidth + (look.hasSymbolColumn ? look.spacing : 0) +
                   textWidth(look.label.font, look.label.text) + 2 * look.spacing + look.minSpacer +
                   look.chevronFont.size;
    return {int(std::ceil(width)), int(std::ceil(dropdownHeight(self->tokens())))};
}

// A zero minimum width lets layouts squeeze the label to nothing; the height stays fixed.
QSize ControlDropdown::minimumSizeHint() const { return {0, sizeHint().height()}; }

void ControlDropdown::paintEvent(QPaintEvent*) {
    DropdownTriggerLook look = triggerLook();
    // A look that no fade was retargeted for, such as a new selection label or colour, snaps into
    // place without animating.
    if (shapeFade_.target() != paintedShape(look)) shapeFade_.settle(paintedShape(look));
    if (contentFade_.target() != paintedContent(look)) contentFade_.settle(paintedContent(look));
    PaintedShape shape = shapeFade_.current();
    PaintedShape content = contentFade_.current();

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The frame uses the token height, not the widget's height.
    QRectF frame(0, 0, width(), dropdownHeight(tokens()));
    fillRoundedRect(painter, frame, look.shape.cornerRadius, shape.fill);
    strokeInside(painter, frame, look.shape.cornerRadius, shape.strokeWidth, shape.stroke);
    QRectF inner = frame.adjusted(look.paddingH, look.paddingV, -look.paddingH, -look.paddingV);
    double x = inner.left();
    if (look.hasSymbolColumn) {
        drawSymbol(painter, QRectF(x, inner.top(), look.symbolColumnWidth, inner.height()), look.symbol,
                   look.symbolFont, content.symbol);
        x += look.symbolColumnWidth + look.spacing;
    }
    QRectF chevron(inner.right() - look.chevronFont.size, inner.top(), look.chevronFont.size, inner.height());
    drawLine(painter, QRectF(x, inner.top(), chevron.left() - 2 * look.spacing - look.minSpacer - x, inner.height()),
             look.label.text, look.label.font, content.text);
    drawSymbol(painter, chevron, std::string("chevron.up.chevron.down"), look.chevronFont, content.fill);
    ring_->paint(painter, frame, look.shape.cornerRadius);
}

void ControlDropdown::keyPressEvent(QKeyEvent* event) {
    std::optional<std::size_t> selected;
    for (std::size_t i = 0; i < model_.labels.size(); ++i) {
        // With several selected indices the loop keeps the last one.
        if (model_.isSelected(i)) selected = i;
    }
    DropdownList* open = list();
    if (event->key() == Qt::Key_Escape && open) {
        close();
        return;
    }
    // Alt+Down counts only with Alt alone; any other modifier leaves it to movedChoice.
    const bool altDown = event->key() == Qt::Key_Down && event->modifiers() == Qt::AltModifier;
    if (!open && (isPressKey(event) || altDown || event->key() == Qt::Key_F4)) {
        toggle();
        // The list just created by toggle starts with the current selection highlighted and
        // scrolled into view.
        if (DropdownList* opened = list(); opened && selected) opened->highlightRow(*selected);
        return;
    }
    if (open && isPressKey(event)) {
        // A press key picks the highlighted row, or closes the list when no row is highlighted.
        if (open->hoveredRow()) open->clickRow(*open->hoveredRow());
        else close();
        return;
    }
    // When open, movement starts from the highlighted row; when closed, it starts from the
    // selection, so arrow keys change the value directly.
    std::optional<std::size_t> from = open ? open->hoveredRow() : selected;
    if (std::optional<std::size_t> next = movedChoice(event, from, model_.labels.size())) {
        if (open) {
            open->highlightRow(*next);
            notifyAccessibleItemFocus(this, int(*next));
        } else if (next != selected) {
            withAnimation(tokens().motionFast, [&] { model_.write(*next); });
            update();
            notifyAccessibleValue(this);
        }
        return;
    }
    QWidget::keyPressEvent(event);
}

QString ControlDropdown::accessibleValueText() {
    return model_.selectionLabel ? QString::fromStdString(model_.selectionLabel()) : QString();
}

void ControlDropdown::addAccessibleStates(QAccessible::State& state) {
    state.expandable = true;
    state.expanded = expanded_;
    state.collapsed = !expanded_;
}

std::vector<AccessibleItem> ControlDropdown::accessibleItems() {
    std::vector<AccessibleItem> items;
    DropdownList* open = list();
    for (std::size_t i = 0; i < model_.labels.size(); ++i) {
        QRectF where;
        // The list lies in the window, beside the control rather than inside it.
        if (open) where = QRectF(mapFromGlobal(open->mapToGlobal(open->rowRect(i).topLeft())), open->rowRect(i).size());
        items.push_back({QString::fromStdString(model_.labels[i]), QAccessible::ListItem, where, true,
                         model_.isSelected(i)});
    }
    return items;
}

std::optional<int> ControlDropdown::focusedAccessibleItem() {
    DropdownList* open = list();
    if (!open || !open->hoveredRow()) return std::nullopt;
    return int(*open->hoveredRow());
}

QStringList ControlDropdown::accessibleActionNames() { return {QAccessibleActionInterface::showMenuAction()}; }

void ControlDropdown::doAccessibleAction(const QString& name) {
    // Only the show-menu action is handled; other names are ignored.
    if (name == QAccessibleActionInterface::showMenuAction()) toggle();
}

void ControlDropdown::mousePressEvent(QMouseEvent* event) { pressed_ = event->button() == Qt::LeftButton; }

void ControlDropdown::mouseReleaseEvent(QMouseEvent* event) {
    bool wasPressed = pressed_;
    pressed_ = false;
    // A left press and a release inside the control toggle the list; a release outside cancels.
    if (wasPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) toggle();
}

void ControlDropdown::enterEvent(QEnterEvent*) {
    hoveringTrigger_ = true;
    // Hover changes restyle both the shape and the content with the fast motion token.
    restyle(tokens().motionFast, tokens().motionFast);
}

void ControlDropdown::leaveEvent(QEvent*) {
    hoveringTrigger_ = false;
    restyle(tokens().motionFast, tokens().motionFast);
}

}  // namespace componentkit
