/*
 * Keeps one Slot per card, each holding a spring-driven top position, and reconciles the slots
 * with the manager's queue on every toastsChanged. New toasts get cards, and vanished ones are
 * told to leave and are erased when their fade ends. relayout computes column rectangles for the
 * cards still queued and animates or jumps each slot's top to them; place then adds the card's own
 * presentation offset and sets its geometry. The overlay itself paints only the cards' shadows,
 * and its filter on the host re-lays out on resize and restacks when the host gains children.
 */
#include "ComponentKit/Feedback/ToastContainer.h"

#include "ComponentKit/Animator.h"
#include "ComponentKit/Painting.h"
#include "ComponentKit/QtFrameClock.h"
#include "ComponentKit/Tokens.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace componentkit {

namespace {

constexpr double kMaxCardWidth = 360;
constexpr Animation kQueueMotion = Animation::spring(0.35, 0.8, 0);

}  // namespace

struct ToastContainer::Slot {
    ToastItemView* card;
    std::unique_ptr<Animator> top;  // the card's place in the column, before its own offset
    double height = 0;
    bool placed = false;
};

ToastColumnLook toastColumnLook(const SpacingScale& spacing) {
    return {spacing.sm, spacing.xl, spacing.lg, kMaxCardWidth, kQueueMotion};
}

// Works from the newest card upward: each rect sits on the running bottom, and the next one ends a
// gap above it. With host 800 × 600, sideInset 24, gap 8, bottomInset 32 and heights {50, 60},
// width is min(752, 360) = 360 and left is 220. Card 1 then spans 508–568 and card 0 spans
// 450–500.
std::vector<QRectF> toastColumnLayout(const ToastColumnLook& look, const QSizeF& host,
                                      const std::vector<double>& heights) {
    std::vector<QRectF> rects(heights.size());
    const double width = std::clamp(host.width() - 2 * look.sideInset, 0.0, look.maxCardWidth);
    const double left = (host.width() - width) / 2;
    double bottom = host.height() - look.bottomInset;
    for (std::size_t i = heights.size(); i-- > 0;) {
        rects[i] = QRectF(left, bottom - heights[i], width, heights[i]);
        bottom = rects[i].top() - look.gap;
    }
    return rects;
}

ToastContainer::ToastContainer(QWidget* host, ToastManager& manager)
    : QWidget(host), host_(host), manager_(&manager) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Token changes re-lay out the column without animation.
    env_ = new EnvReader(this, [this] { relayout(false); });
    host_->installEventFilter(this);
    setGeometry(host_->rect());
    connect(&manager, &ToastManager::toastsChanged, this, [this] { sync(); });
    show();
    sync();
}

ToastContainer::~ToastContainer() {
    if (host_) host_->removeEventFilter(this);
    // The cards go with their overlay; one still counting down ends in a dismissal.
    auto gone = std::move(slots_);
    for (auto& slot : gone) {
        slot->card->setOnPresentationChange(nullptr);
        delete slot->card;
    }
}

ToastColumnLook ToastContainer::look() { return toastColumnLook(env_->read(env::spacing)); }

std::vector<ToastItemView*> ToastContainer::cards() const {
    std::vector<ToastItemView*> result;
    for (const auto& slot : slots_) {
        if (!slot->card->isLeaving()) result.push_back(slot->card);
    }
    return result;
}

ToastItemView* ToastContainer::cardFor(const platform::Uuid& id) const {
    for (const auto& slot : slots_) {
        if (!slot->card->isLeaving() && slot->card->toast().id == id) return slot->card;
    }
    return nullptr;
}

std::size_t ToastContainer::leavingCount() const {
    return std::count_if(slots_.begin(), slots_.end(), [](const auto& slot) { return slot->card->isLeaving(); });
}

ToastContainer::Slot* ToastContainer::slotFor(const ToastItemView* card) {
    for (auto& slot : slots_) {
        if (slot->card == card) return slot.get();
    }
    return nullptr;
}

void ToastContainer::sync() {
    if (!manager_) return;
    // Cards whose toast has gone leave the column and fade where they are.
    std::vector<ToastItemView*> leaving;
    for (auto& slot : slots_) {
        ToastItemView* card = slot->card;
        // Only cards not already leaving are checked, so a card is never told to leave twice.
        if (!card->isLeaving() && !manager_->find(card->toast().id)) leaving.push_back(card);
    }
    // New toasts get a card, in queue order among the present ones.
    std::vector<std::unique_ptr<Slot>> ordered;
    for (const Toast& toast : manager_->toasts()) {
        auto it = std::find_if(slots_.begin(), slots_.end(), [&](const auto& s) {
            // Matched slots are moved out of slots_, leaving null entries that the null check
            // skips.
            return s && !s->card->isLeaving() && s->card->toast().id == toast.id &&
                   std::find(leaving.begin(), leaving.end(), s->card) == leaving.end();
        });
        if (it != slots_.end()) {
            ordered.push_back(std::move(*it));
            continue;
        }
        auto slot = std::make_unique<Slot>();
        slot->card = new ToastItemView(*manager_, toast, host_);
        slot->top = std::make_unique<Animator>(frameClockFor(this));
        ToastItemView* card = slot->card;
        Slot* raw = slot.get();
        // The raw pointer stays valid while the slot lives, because the Slot is heap-owned and
        // moving its unique_ptr does not move it.
        slot->top->setOnChange([this, raw](double) {
            place(*raw);
            update();
        });
        card->setOnPresentationChange([this, card] {
            if (Slot* s = slotFor(card)) place(*s);
            update();
        });
        ordered.push_back(std::move(slot));
    }
    // What remains are cards already or newly leaving. They go after the queued ones, so restack
    // puts them on top.
    for (auto& slot : slots_) {
        if (slot) ordered.push_back(std::move(slot));
    }
    slots_ = std::move(ordered);
    const ToastColumnLook current = look();
    for (ToastItemView* card : leaving) {
        card->leave(current.motion, [this, card] {
            // Not deleted here: this runs inside the card's own animation.
            card->setOnPresentationChange(nullptr);
            card->hide();
            card->deleteLater();
            // Erasing the slot also destroys its top animator; the card itself lives until the
            // deferred delete.
            std::erase_if(slots_, [card](const auto& s) { return s->card == card; });
            update();
        });
    }
    relayout(true);
    for (auto& slot : slots_) {
        // Cards are shown only after their first placement, so a new one never flashes at a
        // default position.
        if (slot->card->isHidden() && !slot->card->isLeaving()) slot->card->show();
    }
}

void ToastContainer::relayout(bool animated) {
    setGeometry(host_->rect());
    const ToastColumnLook current = look();
    // The cards see the tokens this overlay sees; reading theirs here lays the column out
    // again when one of them changes a card's height.
    ToastCardTokens::read(*env_);
    std::vector<Slot*> present;
    std::vector<double> heights;
    const double width = std::clamp(host_->width() - 2 * current.sideInset, 0.0, current.maxCardWidth);
    for (auto& slot : slots_) {
        if (slot->card->isLeaving()) continue;
        // Heights are measured at the same floored column width that place gives the card.
        slot->height = slot->card->cardHeight(int(std::floor(width)));
        present.push_back(slot.get());
        heights.push_back(slot->height);
    }
    const std::vector<QRectF> rects = toastColumnLayout(current, QSizeF(host_->size()), heights);
    for (std::size_t i = 0; i < present.size(); ++i) {
        Slot& slot = *present[i];
        const double target = rects[i].top();
        if (!slot.placed) {
            // A new card moves in from the host's bottom edge.
            slot.placed = true;
            // Without animation it simply appears at its target.
            slot.top->jumpTo(animated ? host_->height() : target);
        }
        if (animated) {
            slot.top->setClock(frameClockFor(this));
            slot.top->animateTo(target, current.motion);
        } else {
            slot.top->jumpTo(target);
        }
        place(slot);
    }
    restack();
    update();
}

void ToastContainer::place(Slot& slot) {
    const ToastColumnLook current = look();
    const double width = std::clamp(host_->width() - 2 * current.sideInset, 0.0, current.maxCardWidth);
    const double left = (host_->width() - width) / 2;
    // The card's presentation offset adds its own enter or leave movement to its place in the
    // column. Leaving cards keep their last top and move only by that offset.
    const double top = slot.top->value() + slot.card->presentation().offsetY;
    slot.card->setGeometry(QRect(int(std::lround(left)), int(std::lround(top)), int(std::floor(width)),
                                 int(std::ceil(slot.height))));
}

void ToastContainer::restack() {
    // The overlay is raised first and each card after it. Every card therefore ends above the
    // overlay, with later slots above earlier ones.
    raise();
    for (auto& slot : slots_) {
        if (slot) slot->card->raise();  // null while sync() reorders them
    }
}

bool ToastContainer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == host_) {
        switch (event->type()) {
            case QEvent::Resize: relayout(false); break;
            case QEvent::ChildAdded:
            // A new or re-polished child of the host could stack over the cards, so they are
            // raised again.
            case QEvent::ChildPolished: restack(); break;
            default: break;
        }
    }
    return false;
}

void ToastContainer::paintEvent(QPaintEvent*) {
    // The cards' shadows, below the cards, outside their translucent faces.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorContext colors = ColorContext::at(this);
    for (const auto& slot : slots_) {
        ToastItemView* card = slot->card;
        if (card->isHidden()) continue;
        const ToastPresentation shown = card->presentation();
        if (shown.opacity <= 0) continue;
        const ToastCardLook face = card->look();
        const QRectF rect(card->geometry());
        painter.save();
        painter.setOpacity(shown.opacity);
        // The shadow is scaled about the card's bottom centre by the presentation's scale.
        painter.translate(rect.center().x(), rect.bottom());
        painter.scale(shown.scale, shown.scale);
        painter.translate(-rect.center().x(), -rect.bottom());
        QPainterPath around;
        // The clip is the overlay grown by 100 on each side, minus the card's rounded shape, so
        // the shadow is drawn everywhere except under the card's face.
        around.addRect(QRectF(this->rect()).adjusted(-100, -100, 100, 100));
        painter.setClipPath(around.subtracted(roundedRectPath(rect, face.card.cornerRadius)));
        paintShadow(painter, rect, face.card.cornerRadius, face.card.shadow, colors);
        painter.restore();
    }
}

}  // namespace componentkit
