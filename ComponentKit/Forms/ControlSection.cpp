/*
 * Builds a grouped form section: an optional uppercased title label, a card holding a content
 * widget whose vertical layout interleaves the added children with hairline dividers, and an
 * optional footer label. restack() rereads the tokens through controlSectionLook, rebuilds the
 * content layout, shows or hides dividers and re-clips the content. It runs on construction, on
 * each addWidget, when a child is destroyed, shown or hidden, and from the EnvReader's callback.
 * The card paints the fill, and a border widget raised above the content strokes the edge. A
 * shadow widget placed in the section's parent paints the shadow behind it. Card, border and
 * shadow all read the section's look() at paint time and paint nothing while no child is visible.
 */
#include "ComponentKit/Forms/ControlSection.h"

#include "ComponentKit/Forms/FormSupport.h"
#include "ComponentKit/Painting.h"
#include "ComponentKit/Tokens.h"
#include "Platform/Text.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace componentkit {

namespace {

// The platform's caption text style, which no token sets.
constexpr Font kFooterFont = Font::system(10, FontWeight::regular);
// Shared by controlSectionLook and the title FormLabel, so the look and the label report the same
// kerning.
constexpr double kTitleKerning = 0.45;

// A divider that ignores the mouse and fills a strip of the look's thickness across its whole
// width.
class Hairline final : public QWidget {
public:
    explicit Hairline(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

    void setLook(const SectionDividerLook& look) {
        look_ = look;
        // The height is the thickness rounded up, with a minimum of 1 pixel, and a non-finite
        // thickness counts as 0. For example, 0.8 gives 1 and 2.3 gives 3.
        setFixedHeight(std::max(1, int(std::ceil(std::isfinite(look.thickness) ? look.thickness : 0))));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Fills only the top `thickness` of the widget, and a negative thickness is clamped to an
        // empty rectangle. With a height of 1 and a thickness of 0.8, the bottom 0.2 stays clear.
        painter.fillRect(QRectF(0, 0, width(), std::max(look_.thickness, 0.0)),
                         toQColor(look_.color, ColorContext::at(this)));
    }

private:
    SectionDividerLook look_;
};

}  // namespace

// The card's shadow reaches past the section's edges, where the section cannot paint: a
// sibling just behind it, larger by the shadow's reach, draws it. It follows the section's
// place, size, visibility and parent.
class ControlSectionShadow final : public QWidget {
public:
    // Starts without a parent; follow() moves it into the section's parent. The filter is
    // installed before follow() so that later moves and resizes keep it aligned.
    explicit ControlSectionShadow(ControlSection* section) : section_(section) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        section->installEventFilter(this);
        follow();
    }

    void follow() {
        if (!section_) return;
        QWidget* host = section_->parentWidget();
        if (!host) {
            hide();
            return;
        }
        // Reparents only when the host changed. setParent hides a widget, so the setVisible call
        // below restores visibility.
        if (parentWidget() != host) setParent(host);
        const Shadow shadow = section_->look().card.shadow;
        // The margin is twice the clamped blur radius plus the larger offset magnitude, rounded
        // up, plus 2. For example, radius 4 with x 0 and y 1 gives ceil(8 + 1) + 2 = 11.
        const int reach = int(std::ceil(2 * std::max(shadow.radius, 0.0) + std::max(std::abs(shadow.x), std::abs(shadow.y)))) + 2;
        setGeometry(section_->geometry().adjusted(-reach, -reach, reach, reach));
        // Placed below the section in the parent's stacking order, so the section's card draws
        // over it.
        stackUnder(section_);
        setVisible(section_->isVisible());
        update();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Never consumes an event. Only geometry, visibility and parent changes of the section
        // trigger follow().
        if (watched != section_) return false;
        switch (event->type()) {
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Show:
            case QEvent::Hide:
            case QEvent::ParentChange: follow(); break;
            default: break;
        }
        return false;
    }

    void paintEvent(QPaintEvent*) override {
        if (!section_ || !section_->hasVisibleChild()) return;
        const ControlSectionLook look = section_->look();
        QPainter painter(this);
        // Only around the card, so it does not darken a translucent fill from below.
        const QRectF card = QRectF(section_->card_->geometry()).translated(section_->pos() - pos());
        QPainterPath around;
        around.addRect(QRectF(rect()));
        // The clip is the whole widget minus the rounded card, so no shadow pixels land under the
        // card.
        painter.setClipPath(around.subtracted(roundedRectPath(card, look.card.cornerRadius)));
        paintShadow(painter, card, look.card.cornerRadius, look.card.shadow, ColorContext::at(section_));
    }

private:
    ControlSection* section_;
};

// Fill, then the children, then the inner border on top of them.
class ControlSectionCard final : public QWidget {
public:
    // A child of the section. The constructor places it between the title and the footer in the
    // outer layout.
    explicit ControlSectionCard(ControlSection* section) : QWidget(section), section_(section) {}

protected:
    void paintEvent(QPaintEvent*) override {
        // A section with no children, or only hidden ones, paints no fill.
        if (!section_->hasVisibleChild()) return;
        ControlSectionLook look = section_->look();
        QPainter painter(this);
        ColorContext colors = ColorContext::at(this);
        // Without hasBackground the look has no fill, and the card stays transparent.
        if (look.card.fill) fillRoundedRect(painter, rect(), look.card.cornerRadius, toQColor(*look.card.fill, colors));
    }

private:
    ControlSection* section_;
};

// Drawn over the children, so the border stays above anything they paint.
class ControlSectionBorder final : public QWidget {
public:
    // A child of the card rather than of the content, so the mask clipContent puts on the content
    // does not cut it. clipContent sizes it to the card and raises it.
    explicit ControlSectionBorder(ControlSection* section, QWidget* card) : QWidget(card), section_(section) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!section_->hasVisibleChild()) return;
        ControlSectionLook look = section_->look();
        // With isBordered off the look carries no stroke, and nothing is drawn.
        if (!look.card.stroke) return;
        QPainter painter(this);
        strokeInside(painter, rect(), look.card.cornerRadius, look.card.stroke->width,
                     toQColor(look.card.stroke->color, ColorContext::at(this)));
    }

private:
    ControlSection* section_;
};

// Every field is overwritten from the environment, so the defaults in the struct declaration do
// not reach a look built through this path.
ControlSectionTokens ControlSectionTokens::read(EnvReader& env) {
    ControlSectionTokens t;
    t.material = env(env::sectionMaterial);
    t.cornerRadius = env(env::cornerRadius);
    t.isBordered = env(env::isBordered);
    t.hasBackground = env(env::hasBackground);
    t.hasDividers = env(env::hasDividers);
    t.borderOpacity = env(env::borderOpacity);
    t.fillOpacity = env(env::fillOpacity);
    t.borderWidth = env(env::borderWidth);
    t.horizontalPadding = env(env::horizontalPadding);
    t.sectionPadding = env(env::sectionPadding);
    t.shadow = env(env::shadow);
    t.spacing = env(env::spacing);
    t.typography = env(env::typography);
    return t;
}

// Maps tokens to a look with no widget state. The section, its painters and the label closures
// therefore get the same result from the same environment.
ControlSectionLook controlSectionLook(const ControlSectionTokens& t) {
    ControlSectionLook look;
    look.spacing = t.spacing.sm;
    look.card.cornerRadius = t.cornerRadius;
    if (t.hasBackground) {
        // When a material is set, it replaces the translucent primary fill, and fillOpacity then
        // has no effect.
        look.card.fill = t.material ? ShapeStyle(*t.material) : ShapeStyle(Color::primary().opacity(t.fillOpacity));
    }
    if (t.isBordered) look.card.stroke = StrokeLook{Color::primary().opacity(t.borderOpacity), t.borderWidth};
    look.card.shadow = t.shadow;
    look.contentInset = t.sectionPadding;
    // Dividers share the border's colour and width. With borderWidth 0.8, the Hairline's widget
    // height rounds up to 1.
    if (t.hasDividers) look.divider = SectionDividerLook{Color::primary().opacity(t.borderOpacity), t.borderWidth};
    look.titleFont = Font::system(t.typography.captionSize, FontWeight::semibold);
    look.titleColor = Color::secondary();
    look.titleKerning = kTitleKerning;
    look.footerFont = kFooterFont;
    look.footerColor = Color::secondary();
    look.footerInset = t.horizontalPadding;
    return look;
}

// Records each visible index once the next visible index is found, so the last visible child is
// never recorded. For example, {true, false, true, true} gives {0, 2}. No visible child, or only
// one, gives an empty result.
std::vector<std::size_t> childrenFollowedByDivider(const std::vector<bool>& visible) {
    std::vector<std::size_t> result;
    std::optional<std::size_t> previous;
    for (std::size_t i = 0; i < visible.size(); ++i) {
        if (!visible[i]) continue;
        if (previous) result.push_back(*previous);
        previous = i;
    }
    return result;
}

ControlSection::ControlSection(const std::optional<QString>& title, const std::optional<QString>& footer,
                               QWidget* parent)
    : QWidget(parent) {
    // As tall as its parts, never stretched.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    outer_ = new QVBoxLayout(this);
    outer_->setContentsMargins(0, 0, 0, 0);
    if (title) {
        // The title key is localized, then uppercased, and captured as text. The closure
        // recomputes font and colour from the environment each time the label asks.
        const std::string text = platform::text::uppercased(localized(*title).toStdString());
        title_ = new FormLabel(
            [text](EnvReader& env) {
                ControlSectionLook look = controlSectionLook(ControlSectionTokens::read(env));
                return TextLook{text, look.titleFont, look.titleColor};
            },
            kTitleKerning);
        outer_->addWidget(title_);
    }
    // The content sits inside the card with zero margins. The children go into contentLayout_ with
    // zero spacing, leaving the dividers and the contentInset as the only separation.
    card_ = new ControlSectionCard(this);
    auto* cardLayout = new QVBoxLayout(card_);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    content_ = new QWidget(card_);
    cardLayout->addWidget(content_);
    contentLayout_ = new QVBoxLayout(content_);
    contentLayout_->setSpacing(0);
    // Created after the content, so it is a later sibling. clipContent raises it again on every
    // call.
    border_ = new ControlSectionBorder(this, card_);
    outer_->addWidget(card_);
    if (footer) {
        const std::string text = localized(*footer).toStdString();
        footer_ = new FormLabel([text](EnvReader& env) {
            ControlSectionLook look = controlSectionLook(ControlSectionTokens::read(env));
            return TextLook{text, look.footerFont, look.footerColor};
        });
        outer_->addWidget(footer_);
    }
    // Resizes of the card or the content re-run clipContent, so the mask and the border track the
    // card's size.
    card_->installEventFilter(this);
    content_->installEventFilter(this);
    // The callback re-runs restack, so token changes reach spacing, insets and dividers.
    env_ = new EnvReader(this, [this] { restack(); });
    // Must come after env_: follow() calls look(), which reads through env_.
    shadow_ = new ControlSectionShadow(this);
    restack();
}

ControlSection::~ControlSection() {
    // The children go after this object's members, so they must not call back into it.
    for (QWidget* child : children_) disconnect(child, nullptr, this, nullptr);
    // The shadow lives in the parent, and watches this section: it goes now.
    if (shadow_) {
        // shadow_ is a QPointer, so it is already null if the parent deleted the shadow first.
        removeEventFilter(shadow_);
        delete shadow_.data();
    }
}

// Reparents the child into the content widget and watches its show and hide events through
// eventFilter. children_ keeps insertion order, and restack lays the children out in that order.
void ControlSection::addWidget(QWidget* child) {
    child->setParent(content_);
    child->installEventFilter(this);
    children_.push_back(child);
    // A caller may delete a child (rows rebuilt for a new filter); its place goes with it.
    connect(child, &QObject::destroyed, this, [this](QObject* gone) {
        // The cast only serves the address comparison, because the object is already being
        // destroyed.
        std::erase(children_, static_cast<QWidget*>(gone));
        restack();
    });
    restack();
}

// isHidden reports the child's own hidden flag. A child therefore counts as visible even while the
// section itself is hidden.
bool ControlSection::hasVisibleChild() const {
    for (QWidget* child : children_) {
        if (!child->isHidden()) return true;
    }
    return false;
}

std::vector<QRect> ControlSection::dividerGeometries() const {
    std::vector<QRect> result;
    // Hidden dividers are spares left by earlier restacks and are skipped.
    for (QWidget* divider : dividers_) {
        if (divider->isHidden()) continue;
        result.push_back(QRect(divider->mapTo(card_, QPoint(0, 0)), divider->size()));
    }
    return result;
}

ControlSectionLook ControlSection::look() { return controlSectionLook(ControlSectionTokens::read(*env_)); }

bool ControlSection::eventFilter(QObject* watched, QEvent* event) {
    // Card and content are only watched for resizes; every other watched object is a child.
    if (watched == card_ || watched == content_) {
        if (event->type() == QEvent::Resize) clipContent();
        return false;
    }
    switch (event->type()) {
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
            // restacking_ keeps a show or hide sent while restack is running from starting it
            // again.
            if (!restacking_) restack();
            break;
        default: break;
    }
    return false;
}

void ControlSection::clipContent() {
    border_->setGeometry(card_->rect());
    border_->raise();
    // Children are clipped to the card's rounded shape.
    QPainterPath shape = roundedRectPath(QRectF(content_->rect()), look().card.cornerRadius);
    // The rounded path is flattened to an integer polygon, so the mask edge is pixel-stepped.
    content_->setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

void ControlSection::restack() {
    restacking_ = true;
    const ControlSectionLook current = look();
    // Spacing and insets pass through layoutPoints before reaching the Qt layouts.
    outer_->setSpacing(layoutPoints(current.spacing));
    contentLayout_->setContentsMargins(0, layoutPoints(current.contentInset), 0, layoutPoints(current.contentInset));
    if (footer_) footer_->setContentsMargins(layoutPoints(current.footerInset), 0, layoutPoints(current.footerInset), 0);

    while (contentLayout_->count() > 0) delete contentLayout_->takeAt(0);
    std::vector<bool> visible;
    visible.reserve(children_.size());
    for (QWidget* child : children_) visible.push_back(!child->isHidden());
    std::vector<std::size_t> followed = current.divider ? childrenFollowedByDivider(visible) : std::vector<std::size_t>{};
    while (dividers_.size() < followed.size()) dividers_.push_back(new Hairline(content_));
    std::size_t next = 0;
    // Hidden children still enter the layout, and a divider follows child i only when i is the
    // next recorded index. For visible {true, false, true}, followed is {0}, so the one divider
    // goes after child 0 and before hidden child 1.
    for (std::size_t i = 0; i < children_.size(); ++i) {
        contentLayout_->addWidget(children_[i]);
        if (next < followed.size() && followed[next] == i) {
            auto* divider = static_cast<Hairline*>(dividers_[next]);
            divider->setLook(*current.divider);
            contentLayout_->addWidget(divider);
            divider->show();
            ++next;
        }
    }
    for (std::size_t i = next; i < dividers_.size(); ++i) dividers_[i]->hide();
    clipContent();
    restacking_ = false;
    // Rows shown or hidden may take the card, and with it the shadow, away or bring it back.
    if (shadow_) static_cast<ControlSectionShadow*>(shadow_.data())->follow();
    updateGeometry();
    update();
    card_->update();
    border_->update();
}

void ControlSection::paintEvent(QPaintEvent*) {
    // Nothing of its own: the card draws the fill and its sibling behind draws the shadow.
}

}  // namespace componentkit
