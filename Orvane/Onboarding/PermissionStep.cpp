/*
 * Builds each permission step's page and its animated badge. permissionBadgeLook gives the two end
 * looks. PermissionBadge keeps an Animator that runs from 0 (missing) to 1 (granted); on each
 * frame it blends the halo and ring colours and cross-fades the two symbols by that value.
 * PermissionOnboardingStepView lays out the badge, the texts, the granted chip and a column of
 * three buttons, and forwards each button's click to its callback. Its setGranted switches the
 * badge, the chip and the buttons together, and the constructor ends by calling it so all three
 * start out consistent.
 */
#include "Orvane/Onboarding/PermissionStep.h"

#include "ComponentKit/Painting.h"
#include "ComponentKit/QtFrameClock.h"
#include "ComponentKit/Tokens.h"
#include "Orvane/Onboarding/OnboardingButtons.h"
#include "Orvane/Onboarding/OnboardingChrome.h"
#include "Orvane/Onboarding/OnboardingPalette.h"
#include "Orvane/Onboarding/OnboardingText.h"

#include <QPainter>
#include <QVBoxLayout>

namespace orvane::onboarding {

using namespace componentkit;
using Palette = OnboardingPalette;

namespace {

// The spring that setGranted uses to move the badge between its looks.
constexpr Animation kBadgeSpring = Animation::spring(0.4, 1.0);

// Linear interpolation: t = 0 gives a, t = 1 gives b, and t = 0.5 gives the midpoint.
double mixed(double a, double b, double t) { return a + (b - a) * t; }

// Each channel, alpha included, is blended on its own, so the opacity changes along with the hue.
Color mixed(const Color& a, const Color& b, double t) {
    return Color::rgb(mixed(a.red(), b.red(), t), mixed(a.green(), b.green(), t), mixed(a.blue(), b.blue(), t),
                      mixed(a.alpha(), b.alpha(), t));
}

QRectF centredSquare(const QRectF& bounds, double side) {
    QRectF square(0, 0, side, side);
    square.moveCenter(bounds.center());
    return square;
}

}  // namespace

// This desktop has no privacy panes: each button opens Orvane's page on granting the access,
// and says so.
PermissionStepTexts accessibilityStepTexts() {
    return {"hand.point.up.left", "Accessibility Access", "Required for global key interception and remapping.",
            "Grant Accessibility", "How to Grant Access"};
}

PermissionStepTexts inputMonitoringStepTexts() {
    return {"keyboard.badge.eye", "Input Monitoring Access", "Required for physical trigger hold/tap detection.",
            "How to Grant Input Monitoring", "How to Grant Access"};
}

// The granted look swaps the icon for a check mark, and tints the halo and ring green at higher
// opacities (0.1 and 0.4, against 0.05 and 0.18). The disc is the surface colour in both looks,
// which is why paintEvent draws it from the missing look alone.
PermissionBadgeLook permissionBadgeLook(bool isGranted, const std::string& icon) {
    Color tint = isGranted ? Palette::successGreen : Palette::foregroundMuted;
    return {
        .halo = tint.opacity(isGranted ? 0.1 : 0.05),
        .ring = tint.opacity(isGranted ? 0.4 : 0.18),
        .disc = Palette::surface,
        .symbol = isGranted ? "checkmark" : icon,
        .symbolColor = isGranted ? Palette::successGreen : Palette::foreground,
        .symbolSize = 20,
    };
}

PermissionBadge::PermissionBadge(std::string icon, bool isGranted, QWidget* parent)
    : QWidget(parent), icon_(std::move(icon)), granted_(isGranted), progress_(frameClockFor(this), isGranted ? 1 : 0) {
    // 88 points is the halo's diameter, and the ring and disc are drawn inside it.
    setFixedSize(88, 88);
    progress_.setOnChange([this](double) { update(); });
}

void PermissionBadge::setGranted(bool isGranted) {
    // Calling it again with the same state returns early and leaves any running animation alone.
    if (isGranted == granted_) return;
    granted_ = isGranted;
    // The frame clock is fetched again for the widget as it is now placed before the animation
    // starts.
    progress_.setClock(frameClockFor(this));
    progress_.animateTo(isGranted ? 1 : 0, kBadgeSpring);
    update();
}

void PermissionBadge::paintEvent(QPaintEvent*) {
    double t = progress_.value();
    PermissionBadgeLook missing = permissionBadgeLook(false, icon_);
    PermissionBadgeLook granted = permissionBadgeLook(true, icon_);
    ColorContext colors = ColorContext::read(env_);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF bounds = rect();
    // Three concentric layers, from the outside in: the 88-point halo, a 1.5-point ring inside 72
    // points, and the 62-point disc. Each radius is half its side, so every layer is a circle.
    fillRoundedRect(painter, centredSquare(bounds, 88), 44, toQColor(mixed(missing.halo, granted.halo, t), colors));
    strokeInside(painter, centredSquare(bounds, 72), 36, 1.5, toQColor(mixed(missing.ring, granted.ring, t), colors));
    fillRoundedRect(painter, centredSquare(bounds, 62), 31, toQColor(missing.disc, colors));
    // The symbol is replaced rather than recoloured: the old one fades as the new one comes.
    QRectF symbolRect = centredSquare(bounds, 62);
    // Both symbols are drawn only while t lies strictly between 0 and 1. For example, at t = 0.25
    // the icon is drawn at opacity 0.75 and the check mark at 0.25. At either end only one symbol
    // is drawn.
    if (t < 1) {
        painter.setOpacity(1 - t);
        paintSymbol(painter, symbolRect, missing.symbol, missing.symbolSize, toQColor(missing.symbolColor, colors));
    }
    if (t > 0) {
        painter.setOpacity(t);
        paintSymbol(painter, symbolRect, granted.symbol, granted.symbolSize, toQColor(granted.symbolColor, colors));
    }
}

PermissionOnboardingStepView::PermissionOnboardingStepView(PermissionStepTexts texts, bool isGranted, Actions actions,
                                                           QWidget* parent)
    : QWidget(parent), texts_(std::move(texts)) {
    // Spacing and typography are read once, here, and set the stack spacing, the button spacing
    // and the caption size.
    SpacingScale spacing = Environment::read(this, env::spacing);
    TypographyScale typography = Environment::read(this, env::typography);

    auto* page = new QWidget(this);
    auto* stack = new QVBoxLayout(page);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(int(spacing.xl));

    badge_ = new PermissionBadge(texts_.icon, isGranted, page);
    stack->addWidget(badge_, 0, Qt::AlignHCenter);

    auto* textStack = new QVBoxLayout;
    textStack->setSpacing(6);
    textStack->addWidget(new TextBlock(
        {{texts_.title, Font::system(24, FontWeight::semibold), Palette::foreground}, Qt::AlignHCenter}, page));
    textStack->addWidget(new TextBlock(
        {{texts_.detail, Font::system(14, FontWeight::regular), Palette::foregroundSubtle}, Qt::AlignHCenter}, page));
    stack->addLayout(textStack);

    // The chip is always created, and setGranted shows it only once the permission is granted.
    chip_ = new OnboardingStatusChip(kAccessGrantedText, "checkmark.circle.fill", Palette::successGreen, page);
    stack->addWidget(chip_, 0, Qt::AlignHCenter);

    auto* column = new QWidget(page);
    auto* buttons = new QVBoxLayout(column);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(int(spacing.sm));
    grant_ = new OnboardingButton(OnboardingButtonStyle::permissionGrant, QString::fromStdString(texts_.grantTitle), column);
    openSettings_ = new OnboardingButton(OnboardingButtonStyle::secondary,
                                         QString::fromStdString(texts_.openSettingsTitle), column);
    refresh_ = new OnboardingTextButton(
        {kRefreshTitle, Font::system(typography.captionSize, FontWeight::medium), Palette::foregroundMuted}, column);
    buttons->addWidget(grant_);
    buttons->addWidget(openSettings_, 0, Qt::AlignHCenter);
    buttons->addWidget(refresh_, 0, Qt::AlignHCenter);
    // The button column is capped at 360 points and centred. Wrapping it in one frame lets
    // setGranted hide all three buttons at once.
    buttons_ = new MaxWidthFrame(column, 360, false, page);
    stack->addWidget(buttons_);

    // Each lambda copies its callback and checks it, so an empty member of Actions leaves its
    // button doing nothing.
    connect(grant_, &QAbstractButton::clicked, this, [action = actions.grant] { if (action) action(); });
    connect(openSettings_, &QAbstractButton::clicked, this, [action = actions.openSettings] { if (action) action(); });
    connect(refresh_, &QAbstractButton::clicked, this, [action = actions.refresh] { if (action) action(); });

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The whole page is capped at 480 points and centred both ways in the space the step gets.
    outer->addWidget(new MaxWidthFrame(page, 480, true, this));
    // The badge already holds this state, so its setGranted returns at once; this call only puts
    // the chip and the buttons in step with it.
    setGranted(isGranted);
}

void PermissionOnboardingStepView::setGranted(bool isGranted) {
    badge_->setGranted(isGranted);
    chip_->setVisible(isGranted);
    buttons_->setVisible(!isGranted);
}

}  // namespace orvane::onboarding
