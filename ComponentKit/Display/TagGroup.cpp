/*
 * Shows strings as capsule pills in a flow layout, in one of three modes: display only, multiple
 * selection bound to a set, or removable entries bound to a list. tagLook gives the colours and
 * spacing for one pill state. TagPill animates between states and reports taps and removals
 * through callbacks its group sets. TagGroup::refresh rebuilds the pill row from the data, reusing
 * pills whose strings remain. toggle and remove write the binding first and then call refresh.
 * Dropped pills are hidden and deleted later, because the call that drops them can start inside
 * their own event handlers.
 */
#include "ComponentKit/Display/TagGroup.h"

#include "ComponentKit/Accessibility/ControlKeys.h"
#include "ComponentKit/Accessibility/FocusRing.h"

#include "ComponentKit/Display/FlowLayout.h"
#include "ComponentKit/Display/DisplayPainting.h"
#include "ComponentKit/Painting.h"
#include "ComponentKit/QtFrameClock.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace componentkit {

TagLook tagLook(const TagTokens& tokens, const std::string& label, const TagState& state) {
    // Without a per-pill accent, the environment tint is used.
    const Color accent = state.accent.value_or(tokens.tintColor);
    const Color primary = Color::primary();
    TagLook look;
    look.label = {label, Font::system(tokens.typography.labelSize, FontWeight::medium),
                  state.selected ? accent : Color::secondary()};
    if (state.removable) {
        // A removable pill gets a × mark in body size and tertiary foreground, one extra-small
        // spacing step from the label.
        look.removeMark = TextLook{"\u00D7", Font::system(tokens.typography.bodySize, FontWeight::semibold),
                                   Color::foreground(Color::Level::tertiary)};
        look.gap = tokens.spacing.xs;
    }
    look.paddingH = tokens.inlinePaddingH;
    look.paddingV = tokens.inlinePaddingV;
    look.background.cornerRadius = kCapsuleRadius;
    if (state.selected) {
        // Selected pills are tinted with the accent, a little stronger when hovered. Unselected
        // pills use the primary colour at two or three times the fill opacity token, with a
        // primary stroke at twice the border opacity.
        look.background.fill = accent.opacity(state.hovered ? 0.18 : 0.14);
        look.background.stroke = StrokeLook{accent.opacity(0.3), tokens.borderWidth, StrokePlacement::centered};
    } else {
        look.background.fill = primary.opacity(tokens.fillOpacity * (state.hovered ? 3 : 2));
        look.background.stroke =
            StrokeLook{primary.opacity(tokens.borderOpacity * 2), tokens.borderWidth, StrokePlacement::centered};
    }
    return look;
}

// --- TagPill ---

TagPill::TagPill(std::string label, QWidget* parent)
    : QWidget(parent),
      label_(std::move(label)),
      env_(this, [this] { readEnvironment(); }),
      selectedAmount_(frameClockFor(this)),
      hoveredAmount_(frameClockFor(this)) {
    // Hover events, and so the hover animation, depend on this attribute.
    setAttribute(Qt::WA_Hover);
    // Fixed in both directions: a pill is exactly its sizeHint, and the flow layout only places
    // it.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(QString::fromStdString(label_));
    setFocusPolicy(Qt::StrongFocus);
    ring_ = new FocusRing(this);
    // Every step of either animator repaints.
    for (Animator* animator : {&selectedAmount_, &hoveredAmount_}) {
        animator->setOnChange([this](double) { update(); });
    }
    readEnvironment();
    adoptAccessibility(this);
}

void TagPill::readEnvironment() {
    tokens_ = TagTokens::read(env_);
    ColorContext::read(env_);
    env_(env::frameClock);
    selectedAmount_.setClock(frameClockFor(this));
    hoveredAmount_.setClock(frameClockFor(this));
    updateGeometry();
    update();
}

void TagPill::setState(bool selected, bool removable, std::optional<Color> accent) {
    // Adding or dropping the × mark changes the pill's width, so the layout must ask for its size
    // again.
    if (removable != removable_) {
        removable_ = removable;
        updateGeometry();
    }
    accent_ = accent;
    if (!configured_) {
        // A new pill shows its first state at once.
        configured_ = true;
        selected_ = selected;
        selectedAmount_.jumpTo(selected ? 1 : 0);
    } else if (selected != selected_) {
        selected_ = selected;
        // Later changes animate with the fast motion token and tell assistive technology that the
        // checked state changed.
        selectedAmount_.animateTo(selected ? 1 : 0, tokens_.motionFast);
        QAccessible::State changed;
        changed.checked = true;
        notifyAccessibleState(this, changed);
    }
    // Repaints on every call, since the accent may change even when selection and removability do
    // not.
    update();
}

QSize TagPill::sizeHint() const {
    const TagLook look = targetLook();
    QFontMetricsF metrics(toQFont(look.label.font));
    double width = metrics.horizontalAdvance(QString::fromStdString(look.label.text));
    double height = metrics.height();
    if (look.removeMark) {
        // With the mark, a 40-wide label, a gap of 4 and a 14-wide mark need 58 plus both
        // paddings.
        width += look.gap + look.removeSide;
        height = std::max(height, look.removeSide);
    }
    return QSize(ceilExtent(width + 2 * look.paddingH), ceilExtent(height + 2 * look.paddingV));
}

QRectF TagPill::removeRect() const {
    const TagLook look = targetLook();
    // Without a mark the rectangle is empty and contains no point, so a press never counts as on
    // the mark.
    if (!look.removeMark) return {};
    // A square of removeSide at the right edge, inside the horizontal padding, centred vertically.
    return QRectF(width() - look.paddingH - look.removeSide, (height() - look.removeSide) / 2, look.removeSide,
                  look.removeSide);
}

bool TagPill::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::HoverEnter:
        case QEvent::HoverLeave: {
            bool inside = event->type() == QEvent::HoverEnter;
            // Repeated enter or leave events start no new animation.
            if (inside != hovered_) {
                hovered_ = inside;
                hoveredAmount_.animateTo(inside ? 1 : 0, tokens_.motionFast);
            }
            break;
        }
        default: break;
    }
    return QWidget::event(event);
}

void TagPill::mousePressEvent(QMouseEvent* event) {
    // Records whether the press began on the mark, so release can tell a removal from a tap.
    // Accepting the press keeps the matching release on this pill.
    pressedOnRemove_ = removeRect().contains(event->position());
    event->accept();
}

void TagPill::addAccessibleStates(QAccessible::State& state) {
    state.checkable = true;
    state.checked = selected_;
}

QStringList TagPill::accessibleActionNames() {
    QStringList names{QAccessibleActionInterface::toggleAction()};
    // The reader's name for taking a tag away.
    if (removable_) names << QStringLiteral("Remove");
    return names;
}

void TagPill::doAccessibleAction(const QString& name) {
    if (name == QAccessibleActionInterface::toggleAction() && onTap_) onTap_();
    // Each name is checked separately, and Remove runs only while the pill is removable.
    if (name == QStringLiteral("Remove") && removable_ && onRemove_) onRemove_();
}

void TagPill::keyPressEvent(QKeyEvent* event) {
    // A press key taps the pill once per physical press; auto-repeats fall through.
    if (isPressKey(event) && !event->isAutoRepeat()) {
        if (onTap_) onTap_();
        return;
    }
    const bool removeKey = event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace;
    // Delete or Backspace with no modifier removes a removable pill. With a modifier, or on a pill
    // that cannot be removed, the key goes on to QWidget.
    if (removeKey && removable_ && event->modifiers() == Qt::NoModifier) {
        if (onRemove_) onRemove_();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TagPill::mouseReleaseEvent(QMouseEvent* event) {
    // A release outside the pill, or with another button, does nothing.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
    // Removal needs both press and release on the mark. A press on the mark that is released
    // elsewhere in the pill neither removes nor taps.
    if (pressedOnRemove_ && removeRect().contains(event->position())) {
        if (onRemove_) onRemove_();
        return;
    }
    if (!pressedOnRemove_ && onTap_) onTap_();
}

void TagPill::paintEvent(QPaintEvent*) {
    const ColorContext colors = ColorContext::read(env_);
    // All four states are built so the fill can follow both hover and selection; the stroke and
    // label follow selection only.
    const TagLook selectedHovered = tagLook(tokens_, label_, {true, true, removable_, accent_});
    const TagLook selectedOnly = tagLook(tokens_, label_, {true, false, removable_, accent_});
    const TagLook plainHovered = tagLook(tokens_, label_, {false, true, removable_, accent_});
    const TagLook plain = tagLook(tokens_, label_, {false, false, removable_, accent_});
    const double s = selectedAmount_.value();
    const double h = hoveredAmount_.value();
    auto fill = [&](const TagLook& hoveredLook, const TagLook& restLook) {
        return mixColors(toQColor(*restLook.background.fill, colors), toQColor(*hoveredLook.background.fill, colors), h);
    };
    // The fill is mixed twice: by h within the unselected and within the selected looks, then by s
    // between those two results.
    const QColor fillColor = mixColors(fill(plainHovered, plain), fill(selectedHovered, selectedOnly), s);
    const QColor strokeColor =
        mixColors(toQColor(plain.background.stroke->color, colors), toQColor(selectedOnly.background.stroke->color, colors), s);
    const QColor labelColor = mixColors(toQColor(plain.label.color, colors), toQColor(selectedOnly.label.color, colors), s);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double lineWidth = plain.background.stroke->width;
    // A centred outline: half of it lies outside the capsule, so the capsule is inset to keep
    // it on the widget.
    const QRectF capsule = QRectF(rect()).adjusted(lineWidth / 2, lineWidth / 2, -lineWidth / 2, -lineWidth / 2);
    // With a 1-wide line, the capsule is inset by 0.5 on each side.
    fillRoundedRect(painter, capsule, kCapsuleRadius, fillColor);
    strokeCentered(painter, capsule, kCapsuleRadius, lineWidth, strokeColor);

    // Text sits inside the plain look's padding, left-aligned. The × mark keeps its tertiary
    // colour in every state.
    const QRectF inner = QRectF(rect()).adjusted(plain.paddingH, plain.paddingV, -plain.paddingH, -plain.paddingV);
    painter.setFont(toQFont(plain.label.font));
    painter.setPen(labelColor);
    painter.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, QString::fromStdString(label_));
    if (plain.removeMark) {
        painter.setFont(toQFont(plain.removeMark->font));
        painter.setPen(toQColor(plain.removeMark->color, colors));
        painter.drawText(removeRect(), Qt::AlignCenter | Qt::TextSingleLine, QString::fromStdString(plain.removeMark->text));
    }
    // The focus ring is painted last, following the capsule's radius.
    ring_->paint(painter, QRectF(rect()), kCapsuleRadius);
}

// --- TagGroup ---

TagGroup::TagGroup(Mode mode, std::vector<std::string> tags, QWidget* parent)
    : QWidget(parent),
      mode_(mode),
      displayTags_(std::move(tags)),
      env_(this, [this] { readEnvironment(); }),
      layout_(new FlowLayout(0, 0, this)) {
    // Only the mode and layout are set here. Each public constructor stores its colour or binding
    // before calling readEnvironment and refresh, which read them.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

TagGroup::TagGroup(std::vector<std::string> tags, std::optional<Color> color, QWidget* parent)
    : TagGroup(Mode::display, std::move(tags), parent) {
    displayColor_ = color;
    readEnvironment();
    refresh();
}

TagGroup::TagGroup(std::vector<std::string> tags, Binding<std::set<std::string>> selection, QWidget* parent)
    : TagGroup(Mode::multiSelect, std::move(tags), parent) {
    selection_ = std::move(selection);
    readEnvironment();
    refresh();
}

TagGroup::TagGroup(Binding<std::vector<std::string>> tags, QWidget* parent)
    : TagGroup(Mode::removable, tags.get(), parent) {
    tags_ = std::move(tags);
    readEnvironment();
    refresh();
}

void TagGroup::readEnvironment() {
    const double gap = env_(env::spacing).xs;
    // The same extra-small step separates pills within a row and between wrapped rows.
    layout_->setSpacings(gap, gap);
    updateGeometry();
}

// Returns a copy of the pill list, in display order.
std::vector<TagPill*> TagGroup::pills() const { return pills_; }

void TagGroup::refresh() {
    // Removable mode rereads the bound list on each refresh; the other modes show the strings
    // given at construction.
    const std::vector<std::string> strings = mode_ == Mode::removable ? tags_->get() : displayTags_;
    std::set<std::string> selected;
    if (mode_ == Mode::multiSelect) selected = selection_->get();

    // Pills are known by their strings: a string still shown keeps its pill (and its hover).
    std::vector<TagPill*> previous = std::move(pills_);
    // Every layout item is taken out and deleted. Taking an item does not delete its widget, so
    // the pills survive and are re-added below in the new order.
    pills_.clear();
    while (QLayoutItem* item = layout_->takeAt(0)) delete item;
    for (const std::string& tag : strings) {
        // The first unclaimed pill with this label is reused, and its slot is set to null. A
        // duplicate string then gets another pill, so tags {"a","a"} keep both old pills.
        auto reused = std::find_if(previous.begin(), previous.end(), [&](TagPill* p) { return p && p->label() == tag; });
        TagPill* pill = nullptr;
        if (reused != previous.end()) {
            pill = *reused;
            *reused = nullptr;
        } else {
            pill = new TagPill(tag, this);
        }
        switch (mode_) {
            // In display mode, a colour makes every pill selected in that colour; without one, no
            // pill is selected.
            case Mode::display: pill->setState(displayColor_.has_value(), false, displayColor_); break;
            case Mode::multiSelect:
                pill->setState(selected.count(tag) > 0, false, std::nullopt);
                // The callback captures the tag by value, so it does not depend on the strings
                // vector that ends with this call.
                pill->setOnTap([this, tag] { toggle(tag); });
                break;
            case Mode::removable:
                pill->setState(false, true, std::nullopt);
                pill->setOnRemove([this, tag] { remove(tag); });
                break;
        }
        layout_->addWidget(pill);
        // A newly created child of an already visible group stays hidden until shown.
        pill->show();
        pills_.push_back(pill);
    }
    // Pills still left in previous belong to strings that are no longer shown.
    for (TagPill* gone : previous) {
        if (!gone) continue;
        // It may be the pill whose button is being handled right now.
        gone->hide();
        gone->deleteLater();
    }
    // Invalidating makes the flow layout place the pills again in their new order.
    layout_->invalidate();
    updateGeometry();
}

void TagGroup::toggle(const std::string& tag) {
    std::set<std::string> set = selection_->get();
    // erase returns 0 when the tag was absent, so one call toggles it: {"a"} toggled with "b"
    // becomes {"a","b"}, and toggled with "a" becomes {}.
    if (!set.erase(tag)) set.insert(tag);
    selection_->set(set);
    refresh();
}

void TagGroup::remove(const std::string& tag) {
    std::vector<std::string> list = tags_->get();
    // std::erase drops every entry equal to the tag, duplicates included.
    std::erase(list, tag);
    tags_->set(list);
    // The binding is written first, so refresh rebuilds the pills from the shortened list.
    refresh();
}

}  // namespace componentkit
