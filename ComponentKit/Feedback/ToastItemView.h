#pragma once

// One toast's card: symbol, message of at most two lines and an optional action button on a
// translucent rounded card. It springs into place when it comes on screen, counts the toast's
// duration down in steps of 0.1 s on the manager's main loop while the pointer is away, and on
// dismissal fades out and removes its toast from the queue 0.15 s later. A click, a downward
// drag of more than 40 points or the action button dismisses it early.
//
// Cards are made by a ToastContainer, which places them; the card draws all but its shadow,
// which the container draws below it.

#include "ComponentKit/Animation.h"
#include "ComponentKit/Animator.h"
#include "ComponentKit/Environment.h"
#include "ComponentKit/Feedback/ToastManager.h"
#include "ComponentKit/Look.h"
#include "ComponentKit/SpacingScale.h"

#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

class QFont;

namespace componentkit {

struct ToastCardTokens {
    double cornerRadius = 10;
    double borderOpacity = 0.08;
    double borderWidth = 0.8;
    double horizontalPadding = 12;
    double controlPaddingV = 6;
    Color tint = Color::accent();
    SemanticPalette palette = SemanticPalette::dark();
    SpacingScale spacing = SpacingScale::standard();
    Animation motionAppear = Animation::spring(0.22, 0.8);
    Animation motionDismiss = Animation::easeOut(0.1);

    static ToastCardTokens read(EnvReader& env);
};

struct ToastCardLook {
    ShapeLook card;               // translucent fill, inside border and shadow
    double paddingH = 0;          // left and right
    double paddingV = 0;          // top and bottom
    double gap = 0;               // between symbol, message and button
    double maxWidth = 0;
    std::string symbol;
    Font symbolFont;
    double symbolWidth = 0;       // the symbol's column
    Color accent;
    TextLook message;
    int messageLines = 0;         // at most; the last shown line is elided
    std::optional<TextLook> action;
    Animation appear;
    Animation dismiss;
    friend bool operator==(const ToastCardLook&, const ToastCardLook&) = default;
};

// The card of a toast with `style` and `message`; `actionLabel` only when the toast has an action.
ToastCardLook toastCardLook(const ToastCardTokens& tokens, ToastStyle style, const std::string& message,
                            const std::optional<std::string>& actionLabel);

// Where the card is drawn, from how far it has appeared (0 hidden, 1 shown) and the drag.
struct ToastPresentation {
    double offsetY = 0;  // downwards
    double opacity = 1;
    double scale = 1;    // about the bottom centre
    friend bool operator==(const ToastPresentation&, const ToastPresentation&) = default;
};
ToastPresentation toastPresentation(double shown, double dragOffset);

// `text` wrapped to `width` in at most `maxLines` lines; the last one ends in an ellipsis when
// text is left over.
QStringList wrappedLines(const QString& text, const QFont& font, double width, int maxLines);

class ToastItemView final : public QWidget {
    Q_OBJECT

public:
    // Distances a gesture must pass: to count as a drag, and downwards to dismiss.
    static constexpr double kDragMinimum = 10;
    static constexpr double kDismissDrag = 40;
    // The countdown's step, and the wait between dismissal and removal.
    static constexpr std::chrono::milliseconds kStep{100};
    static constexpr std::chrono::milliseconds kRemovalDelay{150};

    ToastItemView(ToastManager& manager, Toast toast, QWidget* parent);
    ~ToastItemView() override;

    const Toast& toast() const { return toast_; }
    ToastCardLook look();
    ToastPresentation presentation() const;

    // Height of the card at `width`.
    int cardHeight(int width);
    // The action button's area, in the card's coordinates at rest; empty without one.
    QRectF actionRect();

    bool isShown() const { return shown_; }
    bool isHovering() const { return hovering_; }
    bool isDismissing() const { return dismissing_; }
    double dragOffset() const { return dragOffset_; }

    // Hides the card and removes its toast from the queue a moment later.
    void dismiss();
    // Runs the toast's action, then dismisses.
    void performAction();

    // Its toast left the queue: the card takes no more input, fades out with `motion`, then
    // calls `gone`.
    void leave(const Animation& motion, std::function<void()> gone);
    bool isLeaving() const { return leaving_; }

    // Called whenever the card's presentation changes (for its shadow and position).
    void setOnPresentationChange(std::function<void()> callback) { onPresentationChange_ = std::move(callback); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Content;
    Content layoutContent(const ToastCardLook& look, double width) const;

    void appear();
    void startCountdown();
    void tick();
    void stopCountdown();
    // The card left the screen: a running countdown ends at once in a dismissal.
    void leftScreen(bool destroying);
    void scheduleRemoval();
    void presentationChanged();

    QPointer<ToastManager> manager_;
    Toast toast_;
    EnvReader* env_;
    Animator appearance_;  // 0 hidden, 1 shown
    Animator fade_;        // 1 until the card leaves
    bool leaving_ = false;
    std::function<void()> gone_;
    bool shown_ = false;      // appeared and not dismissed
    bool appeared_ = false;
    bool hovering_ = false;
    bool dismissing_ = false;
    double dragOffset_ = 0;
    double elapsed_ = 0;
    platform::MainLoop::Token countdown_;

    std::optional<QPointF> pressGlobal_;
    bool dragging_ = false;
    bool pressOnAction_ = false;
    std::function<void()> onPresentationChange_;
};

}  // namespace componentkit
