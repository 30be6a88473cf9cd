#pragma once

// The onboarding window's buttons: four styles of its own (the wide white primary button, the
// quiet outlined secondary one, the accent grant button and the white hero capsule), and the
// plain buttons (the back chevron, text links), which draw only their label and dim it while
// pressed.

#include "ComponentKit/Animation.h"
#include "ComponentKit/Animator.h"
#include "ComponentKit/Environment.h"
#include "ComponentKit/Look.h"
#include "ComponentKit/SpacingScale.h"
#include "ComponentKit/Tokens.h"
#include "ComponentKit/TypographyScale.h"

#include <QAbstractButton>

#include <optional>

namespace componentkit {
class FocusRing;
}

namespace orvane::onboarding {

enum class OnboardingButtonStyle { primary, secondary, permissionGrant, hero };

struct OnboardingButtonState {
    bool pressed = false;
    bool enabled = true;
    friend bool operator==(const OnboardingButtonState&, const OnboardingButtonState&) = default;
};

// The label on its background, the whole scaled about its centre and drawn at `opacity`.
struct OnboardingButtonLook {
    componentkit::Font font;
    componentkit::Color labelColor;
    double paddingH = 0;
    double paddingV = 0;
    // Takes all the width offered, label centred; otherwise hugs the padded label.
    bool fillsWidth = false;
    // A capsule instead of a rounded rectangle of `cornerRadius`.
    bool capsule = false;
    double cornerRadius = 0;
    std::optional<componentkit::Color> fill;
    std::optional<componentkit::StrokeLook> stroke;
    double scale = 1;
    double opacity = 1;
    // What carries a change of the pressed state.
    componentkit::Animation pressMotion;
    friend bool operator==(const OnboardingButtonLook&, const OnboardingButtonLook&) = default;
};

OnboardingButtonLook onboardingButtonLook(OnboardingButtonStyle style, const componentkit::TypographyScale& typography,
                                          const componentkit::SpacingScale& spacing, const OnboardingButtonState& state);

class OnboardingButton final : public QAbstractButton {
    Q_OBJECT

public:
    OnboardingButton(OnboardingButtonStyle style, QString title, QWidget* parent = nullptr);

    OnboardingButtonStyle buttonStyle() const { return style_; }
    QString title() const { return title_; }
    void setTitle(QString title);

    OnboardingButtonState state() const { return {isDown(), isEnabled()}; }
    OnboardingButtonLook targetLook() const;
    OnboardingButtonLook presentedLook() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void sync(bool animated);

    OnboardingButtonStyle style_;
    QString title_;
    mutable componentkit::EnvReader env_;
    OnboardingButtonState shown_;
    componentkit::FocusRing* ring_;
    componentkit::Animator scale_;
    componentkit::Animator opacity_;
    componentkit::Animator fillAlpha_;
};

// The platform's plain button: no bezel; its label dims while pressed.
double plainButtonContentOpacity(bool pressed);

// The header's round back button: a chevron in a 30-point circle.
struct BackButtonLook {
    std::string symbol;
    componentkit::Font symbolFont;
    componentkit::Color symbolColor;
    double diameter = 0;
    componentkit::Color fill;
    componentkit::StrokeLook stroke;
    friend bool operator==(const BackButtonLook&, const BackButtonLook&) = default;
};
BackButtonLook backButtonLook(const componentkit::TypographyScale& typography);

class OnboardingBackButton final : public QAbstractButton {
    Q_OBJECT

public:
    explicit OnboardingBackButton(QWidget* parent = nullptr);

    BackButtonLook look() const { return backButtonLook(env_(componentkit::env::typography)); }
    QSize sizeHint() const override { return {30, 30}; }

    // Fades in or out with its own spring; once gone it is hidden and takes no clicks.
    void setPresent(bool present);
    bool isPresent() const { return present_; }
    double presentedOpacity() const { return presence_.value(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    componentkit::FocusRing* ring_;
    bool present_ = true;
    componentkit::Animator presence_;
    mutable componentkit::EnvReader env_{this};
};

// A plain button whose label is a single line of text.
class OnboardingTextButton final : public QAbstractButton {
    Q_OBJECT

public:
    explicit OnboardingTextButton(componentkit::TextLook look, QWidget* parent = nullptr);

    const componentkit::TextLook& look() const { return look_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    componentkit::FocusRing* ring_;
    componentkit::TextLook look_;
    componentkit::EnvReader env_{this};
};

}  // namespace orvane::onboarding
