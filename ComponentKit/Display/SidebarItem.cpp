/*
 * Builds the sidebar row's look for each state and the widget that shows it. sidebarItemLook
 * varies only colours between states, so the widget measures and lays out from one look. It paints
 * colours blended from the selected, hovered and plain looks, weighted by two animators. Hover
 * comes only from Qt hover events and selection only from setSelected. Clicks, Space or Enter, and
 * the accessible press action all run the same action callback. A count chip child sits at the
 * right edge and is repositioned on resize and on environment changes.
 */
#include "ComponentKit/Display/SidebarItem.h"

#include "ComponentKit/Accessibility/ControlKeys.h"
#include "ComponentKit/Accessibility/FocusRing.h"

#include "ComponentKit/Display/Chip.h"
#include "ComponentKit/Display/DisplayPainting.h"
#include "ComponentKit/Painting.h"
#include "ComponentKit/QtFrameClock.h"
#include "ComponentKit/SymbolRegistry.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace componentkit {

SidebarItemLook sidebarItemLook(const SidebarItemTokens& tokens, bool selected, bool hovered) {
    SidebarItemLook look;
    look.paddingH = tokens.spacing.sm;
    // The vertical padding is one more than the extra-small spacing step, so a step of 6 gives 7.
    look.paddingV = tokens.spacing.xs + 1;
    look.gap = tokens.spacing.sm;
    look.cornerRadius = tokens.inlineCornerRadius;
    const Color primary = Color::primary();
    if (selected) {
        look.rowFill = tokens.tintColor.opacity(tokens.fillOpacity * 3.5);
        look.tileFill = tokens.tintColor.opacity(0.18);
        look.symbolColor = tokens.tintColor;
        look.labelColor = primary;
    } else if (hovered) {
        look.rowFill = primary.opacity(tokens.fillOpacity * 1.5);
        look.tileFill = primary.opacity(tokens.fillOpacity * 3);
        look.symbolColor = primary.opacity(0.7);
        look.labelColor = primary.opacity(0.85);
    } else {
        // At rest the row itself has no fill; only the tile is tinted faintly.
        look.rowFill = Color::clear();
        look.tileFill = primary.opacity(tokens.fillOpacity * 1.5);
        look.symbolColor = Color::secondary();
        look.labelColor = primary.opacity(0.85);
    }
    return look;
}

SidebarItem::SidebarItem(QString label, std::string icon, int badge, bool selected, std::function<void()> action,
                         QWidget* parent)
    : QWidget(parent),
      label_(std::move(label)),
      icon_(std::move(icon)),
      badge_(badge),
      selected_(selected),
      action_(std::move(action)),
      env_(this, [this] { readEnvironment(); }),
      selectedAmount_(frameClockFor(this), selected ? 1 : 0),
      hoveredAmount_(frameClockFor(this)) {
    // Without WA_Hover Qt sends no HoverEnter or HoverLeave, and the hover look would never
    // appear.
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(label_);
    // Only a positive badge creates the chip. chip_ stays null otherwise, and every later use
    // checks it.
    if (badge_ > 0) {
        // The badge keeps the system accent, whatever tint the environment sets.
        chip_ = new Chip(QString::number(badge_), Color::accent(), ChipStyle::count, std::nullopt, std::nullopt, this);
    }
    // Every step of either animator repaints. selectedAmount_ was started at the current
    // selection, so a row created selected shows it without animating.
    for (Animator* animator : {&selectedAmount_, &hoveredAmount_}) {
        animator->setOnChange([this](double) { update(); });
    }
    setFocusPolicy(Qt::StrongFocus);
    ring_ = new FocusRing(this);
    // Tokens are read after the chip exists, so placeChip, called from readEnvironment, can
    // position it.
    readEnvironment();
    adoptAccessibility(this);
}

void SidebarItem::addAccessibleStates(QAccessible::State& state) {
    state.selectable = true;
    state.selected = selected_;
}

void SidebarItem::doAccessibleAction(const QString&) {
    if (action_) action_();
}

void SidebarItem::keyPressEvent(QKeyEvent* event) {
    // Auto-repeats are ignored, so holding the key runs the action once. The key is consumed and
    // never reaches QWidget.
    if (isPressKey(event) && !event->isAutoRepeat()) {
        if (action_) action_();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SidebarItem::readEnvironment() {
    tokens_ = SidebarItemTokens::read(env_);
    ColorContext::read(env_);
    env_(env::frameClock);
    selectedAmount_.setClock(frameClockFor(this));
    hoveredAmount_.setClock(frameClockFor(this));
    updateGeometry();
    // The padding comes from the tokens, so the chip is moved whenever they may have changed.
    placeChip();
    update();
}

void SidebarItem::setSelected(bool selected) {
    // An unchanged selection starts no animation and sends no accessibility notice.
    if (selected == selected_) return;
    selected_ = selected;
    selectedAmount_.animateTo(selected ? 1 : 0, tokens_.motion);
    QAccessible::State changed;
    changed.selected = true;
    // Only the selected flag is marked as changed for assistive technology.
    notifyAccessibleState(this, changed);
}

void SidebarItem::setHovered(bool hovered) {
    if (hovered == hovered_) return;
    hovered_ = hovered;
    hoveredAmount_.animateTo(hovered ? 1 : 0, tokens_.motion);
}

QSize SidebarItem::sizeHint() const {
    const SidebarItemLook look = targetLook();
    QFontMetricsF metrics(toQFont(look.labelFont));
    // The preferred width fits the whole label on one line: both paddings, the tile, a gap and the
    // label advance, plus a gap and the chip's width when there is a chip.
    double width = look.paddingH * 2 + look.tileSize + look.gap + metrics.horizontalAdvance(label_);
    double height = std::max(look.tileSize, metrics.height());
    if (chip_) {
        QSize chip = chip_->sizeHint();
        width += look.gap + chip.width();
        height = std::max(height, double(chip.height()));
    }
    // The height is the tallest of the tile, the text line and the chip, plus vertical padding on
    // both sides.
    return QSize(ceilExtent(width), ceilExtent(height + look.paddingV * 2));
}

QSize SidebarItem::minimumSizeHint() const {
    const SidebarItemLook look = targetLook();
    // The label is left out, so the row can shrink until its label is elided away, but never over
    // the tile or chip.
    double width = look.paddingH * 2 + look.tileSize + (chip_ ? look.gap + chip_->sizeHint().width() : 0);
    return QSize(ceilExtent(width), sizeHint().height());
}

void SidebarItem::placeChip() {
    if (!chip_) return;
    const SidebarItemLook look = targetLook();
    QSize size = chip_->sizeHint();
    // The chip is right-aligned inside the horizontal padding and centred vertically. A 200-wide
    // row with padding 8 and a 24-wide chip puts it at x = 168.
    int x = int(std::lround(width() - look.paddingH - size.width()));
    int y = (height() - size.height()) / 2;
    chip_->setGeometry(x, y, size.width(), size.height());
}

void SidebarItem::resizeEvent(QResizeEvent*) { placeChip(); }

bool SidebarItem::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::HoverEnter: setHovered(true); break;
        case QEvent::HoverLeave: setHovered(false); break;
        default: break;
    }
    return QWidget::event(event);
}

void SidebarItem::mouseReleaseEvent(QMouseEvent* event) {
    // The action runs only if the release is still inside the row, so pressing and then dragging
    // off cancels it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && action_) action_();
    QWidget::mouseReleaseEvent(event);
}

void SidebarItem::paintEvent(QPaintEvent*) {
    const ColorContext colors = ColorContext::read(env_);
    const SidebarItemLook selected = sidebarItemLook(tokens_, true, false);
    const SidebarItemLook hovered = sidebarItemLook(tokens_, false, true);
    const SidebarItemLook plain = sidebarItemLook(tokens_, false, false);
    // The two animated amounts become three weights, which blend uses to mix the selected, hovered
    // and plain colours.
    const StateWeights w = precedenceWeights(selectedAmount_.value(), hoveredAmount_.value());
    // blend takes a pointer to a colour member, so one lambda serves all four colour roles.
    auto blend = [&](Color SidebarItemLook::*role) {
        return blendColors(toQColor(selected.*role, colors), w.first, toQColor(hovered.*role, colors), w.second,
                           toQColor(plain.*role, colors), w.neither);
    };

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    fillRoundedRect(painter, rect(), plain.cornerRadius, blend(&SidebarItemLook::rowFill));

    // Geometry comes from the plain look, because padding, gap and radii are the same in every
    // state.
    const QRectF inner = QRectF(rect()).adjusted(plain.paddingH, plain.paddingV, -plain.paddingH, -plain.paddingV);
    const QRectF tile(inner.left(), inner.center().y() - plain.tileSize / 2, plain.tileSize, plain.tileSize);
    fillRoundedRect(painter, tile, plain.tileCornerRadius, blend(&SidebarItemLook::tileFill));
    const double symbol = plain.symbolFont.size;
    // The symbol is drawn in a square as wide as the symbol font's size, centred in the tile.
    SymbolRegistry::shared().paint(painter, QRectF(tile.center().x() - symbol / 2, tile.center().y() - symbol / 2, symbol, symbol),
                                   icon_, blend(&SidebarItemLook::symbolColor));

    double labelLeft = tile.right() + plain.gap;
    // The label ends one gap before the chip, or at the inner right edge when there is none. It is
    // elided on the right when it does not fit.
    double labelRight = chip_ ? chip_->geometry().left() - plain.gap : inner.right();
    painter.setFont(toQFont(plain.labelFont));
    painter.setPen(blend(&SidebarItemLook::labelColor));
    QRectF labelRect(labelLeft, inner.top(), std::max(0.0, labelRight - labelLeft), inner.height());
    QString text = QFontMetricsF(painter.font()).elidedText(label_, Qt::ElideRight, labelRect.width());
    painter.drawText(labelRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    // The focus ring is painted last, over the row, using the row's corner radius.
    ring_->paint(painter, QRectF(rect()), plain.cornerRadius);
}

}  // namespace componentkit
