/*
 * Draws and drives one sidebar row: a rounded row background, an icon tile with a symbol, and a
 * title elided at the right. settingsCellLook gives the look of a single state. paintEvent blends
 * the selected, hovered and plain looks by weights from two animators, so state changes fade
 * rather than switch. readEnvironment refreshes the tokens and the animators' clock when the
 * environment changes. Up and Down move focus to the next cell and click it, so the sidebar's
 * owner sees an ordinary click.
 */
#include "SettingsKitUI/SettingsSidebarCell.h"

#include "ComponentKit/Accessibility/ControlKeys.h"
#include "ComponentKit/Accessibility/FocusRing.h"
#include "ComponentKit/Display/DisplayPainting.h"
#include "ComponentKit/Painting.h"
#include "ComponentKit/QtFrameClock.h"
#include "ComponentKit/SymbolRegistry.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>

namespace settingskitui {

using namespace componentkit;

// Selected beats hovered: a selected row looks the same whether or not the pointer is over it. The
// selected row fill is twice the hover fill, and the tile border is 0.2 against 0.1.
SettingsCellLook settingsCellLook(const SettingsCellTokens& tokens, const std::string& title, bool selected,
                                  bool hovered) {
    const Color primary = Color::primary();
    SettingsCellLook look;
    look.gap = tokens.spacing.sm;
    look.symbolColor = primary.opacity(0.95);
    look.title.text = title;
    look.title.font = Font::system(tokens.typography.bodySize, selected ? FontWeight::medium : FontWeight::regular);
    look.title.color = selected ? primary : Color::secondary();
    look.tileStroke = StrokeLook{primary.opacity(selected ? 0.2 : 0.1), tokens.borderWidth, StrokePlacement::inside};
    if (selected) {
        look.rowFill = primary.opacity(2 * tokens.fillOpacity);
        look.tileFill = primary.opacity(0.2);
    } else if (hovered) {
        look.rowFill = primary.opacity(tokens.fillOpacity);
        look.tileFill = primary.opacity(0.12);
    } else {
        look.rowFill = Color::clear();
        look.tileFill = primary.opacity(0.08);
    }
    return look;
}

// selectedAmount_ starts at its end value, so a cell created as selected does not fade in.
SettingsCell::SettingsCell(std::string title, std::string systemImage, bool selected, QWidget* parent)
    : QAbstractButton(parent),
      title_(std::move(title)),
      systemImage_(std::move(systemImage)),
      selected_(selected),
      env_(this, [this] { readEnvironment(); }),
      selectedAmount_(frameClockFor(this), selected ? 1 : 0),
      hoveredAmount_(frameClockFor(this)),
      ring_(new FocusRing(this)) {
    // Without this attribute Qt sends no HoverEnter or HoverLeave, and event() would never set the
    // hover state.
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QString::fromStdString(title_));
    // Each animator step repaints, because paintEvent reads the animators' current values.
    for (Animator* animator : {&selectedAmount_, &hoveredAmount_}) {
        animator->setOnChange([this](double) { update(); });
    }
    readEnvironment();
    adoptAccessibility(this);
}

void SettingsCell::addAccessibleStates(QAccessible::State& state) {
    state.selectable = true;
    state.selected = selected_;
}

void SettingsCell::keyPressEvent(QKeyEvent* event) {
    // Enter and Return click the cell before any arrow handling.
    if (clickOnEnter(this, event)) return;
    const bool plain = event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
    // Keypad arrows arrive with KeypadModifier, so they count as plain too.
    if (plain && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) && parentWidget()) {
        // The cells are their sidebar's children in their order.
        QList<SettingsCell*> cells = parentWidget()->findChildren<SettingsCell*>(Qt::FindDirectChildrenOnly);
        const qsizetype at = cells.indexOf(this) + (event->key() == Qt::Key_Down ? 1 : -1);
        // There is no wrap at either end, but the key is still consumed.
        if (at >= 0 && at < cells.size()) {
            cells[at]->setFocus(Qt::TabFocusReason);
            cells[at]->click();
        }
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void SettingsCell::readEnvironment() {
    tokens_ = SettingsCellTokens::read(env_);
    ColorContext::read(env_);
    env_(env::frameClock);
    // The clock is set again so the animators follow the frame clock the environment now provides.
    selectedAmount_.setClock(frameClockFor(this));
    hoveredAmount_.setClock(frameClockFor(this));
    updateGeometry();
    update();
}

SettingsCellLook SettingsCell::targetLook() const { return settingsCellLook(tokens_, title_, selected_, hovered_); }

void SettingsCell::setSelected(bool selected) {
    // Returning on an unchanged value avoids a needless animation and a spurious accessibility
    // notice.
    if (selected == selected_) return;
    selected_ = selected;
    selectedAmount_.animateTo(selected ? 1 : 0, tokens_.motionFast);
    // The title weight changes with selection, which changes sizeHint's width.
    updateGeometry();
    // Only the selected flag is set, marking which state changed.
    QAccessible::State changed;
    changed.selected = true;
    notifyAccessibleState(this, changed);
}

void SettingsCell::setHovered(bool hovered) {
    if (hovered == hovered_) return;
    hovered_ = hovered;
    hoveredAmount_.animateTo(hovered ? 1 : 0, tokens_.motionFast);
}

// Measures with the target state's font, so a selected cell asks for the width of its
// medium-weight title.
QSize SettingsCell::sizeHint() const {
    const SettingsCellLook look = targetLook();
    QFontMetricsF metrics(toQFont(look.title.font));
    const double width = 2 * SettingsCellLook::kPadding + SettingsCellLook::kIconFrameSize + look.gap +
                         metrics.horizontalAdvance(QString::fromStdString(title_));
    // An empty title keeps the row's height: the tile sets it.
    const double height = std::max(SettingsCellLook::kIconFrameSize, metrics.height()) + 2 * SettingsCellLook::kPadding;
    return QSize(ceilExtent(width), ceilExtent(height));
}

// The minimum width leaves room only for the padding and the tile; the title is elided to fit.
QSize SettingsCell::minimumSizeHint() const {
    return QSize(ceilExtent(2 * SettingsCellLook::kPadding + SettingsCellLook::kIconFrameSize), sizeHint().height());
}

bool SettingsCell::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::HoverEnter: setHovered(true); break;
        case QEvent::HoverLeave: setHovered(false); break;
        default: break;
    }
    return QAbstractButton::event(event);
}

void SettingsCell::paintEvent(QPaintEvent*) {
    const ColorContext colors = ColorContext::read(env_);
    const SettingsCellLook selected = settingsCellLook(tokens_, title_, true, false);
    const SettingsCellLook hovered = settingsCellLook(tokens_, title_, false, true);
    const SettingsCellLook plain = settingsCellLook(tokens_, title_, false, false);
    // The weights come from both animators, so a cell fading out of selection while hovered blends
    // all three looks.
    const StateWeights w = precedenceWeights(selectedAmount_.value(), hoveredAmount_.value());
    auto blend = [&](const Color& s, const Color& h, const Color& p) {
        return blendColors(toQColor(s, colors), w.first, toQColor(h, colors), w.second, toQColor(p, colors), w.neither);
    };
    // Only the font comes from the current state and switches at once; every color is blended.
    const SettingsCellLook& shown = selected_ ? selected : (hovered_ ? hovered : plain);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    fillRoundedRect(painter, rect(), SettingsCellLook::kRowCornerRadius,
                    blend(selected.rowFill, hovered.rowFill, plain.rowFill));

    constexpr double pad = SettingsCellLook::kPadding;
    constexpr double tileSize = SettingsCellLook::kIconFrameSize;
    const QRectF inner = QRectF(rect()).adjusted(pad, pad, -pad, -pad);
    // The tile is centred vertically, so a row taller than the tile keeps it in the middle.
    const QRectF tile(inner.left(), inner.center().y() - tileSize / 2, tileSize, tileSize);
    fillRoundedRect(painter, tile, SettingsCellLook::kIconCornerRadius,
                    blend(selected.tileFill, hovered.tileFill, plain.tileFill));
    strokeInside(painter, tile, SettingsCellLook::kIconCornerRadius, plain.tileStroke.width,
                 blend(selected.tileStroke.color, hovered.tileStroke.color, plain.tileStroke.color));
    const double glyph = SettingsCellLook::kIconGlyphSize;
    // The symbol color, like the gap and the stroke width, is the same in all three looks, so it
    // is taken from plain.
    SymbolRegistry::shared().paint(painter, QRectF(tile.center().x() - glyph / 2, tile.center().y() - glyph / 2, glyph, glyph),
                                   systemImage_, toQColor(plain.symbolColor, colors));

    const double left = tile.right() + plain.gap;
    // The width is clamped at zero when the cell is narrower than the padding, tile and gap
    // together.
    const QRectF titleRect(left, inner.top(), std::max(0.0, inner.right() - left), inner.height());
    painter.setFont(toQFont(shown.title.font));
    painter.setPen(blend(selected.title.color, hovered.title.color, plain.title.color));
    const QString text = QFontMetricsF(painter.font())
                             .elidedText(QString::fromStdString(title_), Qt::ElideRight, titleRect.width());
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    ring_->paint(painter, QRectF(rect()), SettingsCellLook::kRowCornerRadius);
}

}  // namespace settingskitui
