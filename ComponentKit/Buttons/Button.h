#pragma once

// A push button drawn in the look that the environment value `buttonStyle` names
// (ButtonStyle.h). Hover and press animate as the look says; the title is plain text, shown
// exactly as given (an '&' is a character, not a mnemonic).
//
//   auto* save = new Button(tr("Save"));
//   EnvScope::on(save).append(writes::buttonStyle(ComponentButtonStyle::primary));
//   connect(save, &QAbstractButton::clicked, ...);

#include "ComponentKit/Animator.h"
#include "ComponentKit/Buttons/ButtonStyle.h"
#include "ComponentKit/Environment.h"

#include <QAbstractButton>
#include <QPointer>

namespace componentkit {

class Button : public QAbstractButton {
    Q_OBJECT

public:
    explicit Button(QString title, QWidget* parent = nullptr);
    ~Button() override;

    QString title() const { return title_; }
    void setTitle(QString title);
    // A view shown in place of the title. The button owns it, sizes itself to it, lets clicks
    // through it, gives it the look's label colour as its text colour, and hides it under the
    // spinner (keeping its room). Screen readers hear the button's accessible name: the
    // view's own, else a QLabel's text, unless the caller names the button. Null removes it.
    void setLabelView(QWidget* view);
    QWidget* labelView() const { return labelView_; }

    ComponentButtonStyle buttonStyle() const { return style_; }
    ButtonState state() const;
    // The look at rest in the present state, and what is on screen now (mid-animation).
    ButtonLook targetLook() const;
    ButtonLook presentedLook() const;
    // False while loading in a look that takes no clicks then, or while disabled.
    bool acceptsClicks() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // The owner's own disabling (an AsyncButton while it runs), kept apart from setEnabled()
    // so that it never undoes the caller's.
    void setActionBlocked(bool blocked);
    // Replaces the title with a small spinner, keeping the title's room.
    void setTitleReplacedBySpinner(bool replaced);

    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void readEnvironment();
    // Moves to the present state with the curves the look gives for the change.
    void sync();
    // With `landEverything`, running animations stop on the new values too.
    void retarget(const ButtonMotion& motion, bool landEverything = false);
    void updateSpinnerFrames();
    bool showsSpinner() const;
    void placeLabelView();

    bool constructed_ = false;  // first, so that it is set before any child is made
    QString title_;
    QPointer<QWidget> labelView_;
    EnvReader env_;
    ComponentButtonStyle style_ = env::buttonStyle.defaultValue;
    ButtonTokens tokens_;
    bool environmentLoading_ = false;
    bool hovered_ = false;
    bool blocked_ = false;
    bool titleReplaced_ = false;
    bool keyboardFocus_ = false;
    ButtonState shown_;

    Animator fillOpacity_;
    Animator scale_;
    Animator contentOpacity_;
    Animator opacity_;

    FrameClock* spinnerClock_ = nullptr;
    FrameClock::Token spinnerFrames_ = 0;
    std::int64_t spinnerStep_ = -1;
};

}  // namespace componentkit
