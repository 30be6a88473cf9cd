#pragma once

// The toast overlay: lays the cards of a ToastManager's queue over a widget, as a column at
// its bottom centre, oldest on top and newest nearest the bottom edge. Cards come in from the
// bottom edge and fade in, leave with a fade, and the others move with a spring whenever the
// queue changes. Every overlay of one manager shows the same toasts.
//
//   new ToastContainer(settingsRoot, services.toasts());
//
// The overlay is a child of `host` that covers it and lets every click through; the cards are
// children of `host` too, stacked above everything else it holds.

#include "ComponentKit/Animation.h"
#include "ComponentKit/Environment.h"
#include "ComponentKit/Feedback/ToastItemView.h"
#include "ComponentKit/Feedback/ToastManager.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

namespace componentkit {

struct ToastColumnLook {
    double gap = 0;          // between cards
    double bottomInset = 0;  // below the newest card
    double sideInset = 0;    // least room on the left and right
    double maxCardWidth = 0;
    Animation motion;        // of every change of the queue
    friend bool operator==(const ToastColumnLook&, const ToastColumnLook&) = default;
};

ToastColumnLook toastColumnLook(const SpacingScale& spacing);

// Card rectangles in the host for cards of `heights`, in queue order.
std::vector<QRectF> toastColumnLayout(const ToastColumnLook& look, const QSizeF& host, const std::vector<double>& heights);

class ToastContainer final : public QWidget {
    Q_OBJECT

public:
    ToastContainer(QWidget* host, ToastManager& manager);
    ~ToastContainer() override;

    ToastManager& manager() const { return *manager_; }
    // The cards of queued toasts, in queue order; cards still fading out are not among them.
    std::vector<ToastItemView*> cards() const;
    ToastItemView* cardFor(const platform::Uuid& id) const;
    // Cards whose toast has left the queue and which are still fading out.
    std::size_t leavingCount() const;

    ToastColumnLook look();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Slot;

    void sync();
    void relayout(bool animated);
    void place(Slot& slot);
    void restack();
    Slot* slotFor(const ToastItemView* card);

    QWidget* host_;
    QPointer<ToastManager> manager_;
    EnvReader* env_;
    std::vector<std::unique_ptr<Slot>> slots_;
};

}  // namespace componentkit
