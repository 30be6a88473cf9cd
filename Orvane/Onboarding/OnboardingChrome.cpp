/*
 * Builds the look of each piece of onboarding chrome from its inputs and the tokens, then paints
 * it. The flow background paints three full-window layers. The panel wraps one content widget in a
 * padded vertical layout. The progress dots keep one pair of animators per dot, for width and
 * opacity, and paint whatever those animators hold. The status chip sizes itself from font metrics
 * and paints a capsule with a symbol and a line of text.
 */
#include "Orvane/Onboarding/OnboardingChrome.h"

#include "ComponentKit/Painting.h"
#include "ComponentKit/QtFrameClock.h"
#include "ComponentKit/Tokens.h"
#include "Orvane/Onboarding/OnboardingPalette.h"
#include "Orvane/Onboarding/OnboardingText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace orvane::onboarding {

using namespace componentkit;

FlowBackgroundLook flowBackgroundLook() {
    return {Color::rgb(0.11, 0.11, 0.12), Material::ultraThin, Color::black(0.38)};
}

OnboardingFlowBackground::OnboardingFlowBackground(QWidget* parent) : QWidget(parent) {
    // Takes no mouse events, so clicks reach whatever lies beneath it instead.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Layers are painted back to front: the opaque base, then the material, then the dimming black.
// Only the material is resolved with the dark scheme; the base and the dim use the system's
// colours as they stand.
void OnboardingFlowBackground::paintEvent(QPaintEvent*) {
    FlowBackgroundLook look = flowBackgroundLook();
    ColorContext colors = ColorContext::read(env_);
    // The onboarding is dark whatever the system's scheme: so is its material.
    ColorContext dark = colors;
    dark.scheme = platform::ColorScheme::dark;
    QPainter painter(this);
    painter.fillRect(rect(), toQColor(look.base, colors));
    painter.fillRect(rect(), toQColor(look.material, dark));
    painter.fillRect(rect(), toQColor(look.dim, colors));
}

ShapeLook panelLook() {
    return {12, ShapeStyle(OnboardingPalette::surfaceCard), StrokeLook{OnboardingPalette::borderSubtle, 1}, Shadow::none()};
}

OnboardingPanel::OnboardingPanel(QWidget* content, double padding, bool fillsWidth, QWidget* parent)
    : QWidget(parent), fillsWidth_(fillsWidth) {
    auto* layout = new QVBoxLayout(this);
    // The padding is rounded to whole pixels on all four sides, half away from zero: 12.5 becomes
    // 13.
    int inset = int(std::lround(padding));
    layout->setContentsMargins(inset, inset, inset, inset);
    layout->setSpacing(0);
    layout->addWidget(content);
    // Horizontally it either grows into all the width offered or never grows past its hint;
    // vertically it keeps its preferred height.
    QSizePolicy policy(fillsWidth ? QSizePolicy::Expanding : QSizePolicy::Maximum, QSizePolicy::Preferred);
    // Follows the content's height-for-width, so wrapping content can still make the panel taller
    // as it gets narrower.
    policy.setHeightForWidth(content->hasHeightForWidth());
    setSizePolicy(policy);
}

void OnboardingPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintShape(painter, rect(), panelLook(), ColorContext::read(env_));
}

// Every dot is 5 high. With total 5 and current 1 the widths are 5, 16, 5, 5, 5: only the current
// dot is 16 wide at alpha 0.9, and the others are at 0.2. If total is zero or less, the row is
// empty.
ProgressDotsLook progressDotsLook(int total, int current) {
    ProgressDotsLook look{5, {}};
    for (int i = 0; i < total; ++i) {
        bool on = i == current;
        look.dots.push_back({on ? 16.0 : 5.0, 5.0, Color::white(on ? 0.9 : 0.2)});
    }
    return look;
}

struct OnboardingProgressDots::DotMotion {
    // Each animator starts at rest on the dot's target width and alpha, so nothing moves when the
    // widget is first shown.
    DotMotion(FrameClock& clock, const DotLook& look)
        : width(clock, look.width), opacity(clock, look.fill.alpha()) {}
    Animator width;
    Animator opacity;
};

namespace {
constexpr Animation kDotSpring = Animation::spring(0.25, 1.0);
}

OnboardingProgressDots::OnboardingProgressDots(int total, int current, QWidget* parent)
    : QWidget(parent), total_(total), current_(current) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // One motion per dot, built from the look at construction. total_ is set only here, so every
    // later targetLook has as many dots as motion_ and setCurrent can index both with the same i.
    for (const DotLook& dot : targetLook().dots) {
        motion_.push_back(std::make_unique<DotMotion>(frameClockFor(this), dot));
        motion_.back()->width.setOnChange([this](double) { update(); });
        motion_.back()->opacity.setOnChange([this](double) { update(); });
    }
}

OnboardingProgressDots::~OnboardingProgressDots() = default;

void OnboardingProgressDots::setCurrent(int current) {
    // Setting the same step again changes nothing and starts no animation.
    if (current == current_) return;
    current_ = current;
    ProgressDotsLook target = targetLook();
    FrameClock& clock = frameClockFor(this);
    for (std::size_t i = 0; i < motion_.size(); ++i) {
        // Each animator is handed the widget's frame clock before it moves.
        motion_[i]->width.setClock(clock);
        motion_[i]->opacity.setClock(clock);
        // While the window is hidden, the dots jump straight to the new look, so no spring plays
        // where nobody can see it.
        if (window()->isVisible()) {
            motion_[i]->width.animateTo(target.dots[i].width, kDotSpring);
            motion_[i]->opacity.animateTo(target.dots[i].fill.alpha(), kDotSpring);
        } else {
            motion_[i]->width.jumpTo(target.dots[i].width);
            motion_[i]->opacity.jumpTo(target.dots[i].fill.alpha());
        }
    }
    // The hint can change: going from an out-of-range current, where every dot is 5 wide, to a
    // valid one adds 11 to the width.
    updateGeometry();
    update();
}

// Starts from the target look and puts in the animated width and alpha. The fill is always white
// at the animated alpha.
ProgressDotsLook OnboardingProgressDots::presentedLook() const {
    ProgressDotsLook look = targetLook();
    for (std::size_t i = 0; i < motion_.size(); ++i) {
        look.dots[i].width = motion_[i]->width.value();
        look.dots[i].fill = Color::white(motion_[i]->opacity.value());
    }
    return look;
}

QSize OnboardingProgressDots::sizeHint() const {
    // Room for the row at rest, so the dots never move the controls beside them.
    ProgressDotsLook look = targetLook();
    double width = 0;
    for (const DotLook& dot : look.dots) width += dot.width;
    if (!look.dots.empty()) width += look.spacing * double(look.dots.size() - 1);
    // Five dots with current 0 give 16 + 4×5 widths plus 4×5 spacing, which is 56 by 5.
    return {int(std::ceil(width)), 5};
}

void OnboardingProgressDots::paintEvent(QPaintEvent*) {
    ProgressDotsLook look = presentedLook();
    ColorContext colors = ColorContext::read(env_);
    double width = 0;
    for (const DotLook& dot : look.dots) width += dot.width;
    if (!look.dots.empty()) width += look.spacing * double(look.dots.size() - 1);
    QPainter painter(this);
    // The row is centred using its presented width, which can differ from the hint while the
    // springs move. Each dot is centred vertically.
    double x = (this->width() - width) / 2;
    for (const DotLook& dot : look.dots) {
        QRectF capsule(x, (height() - dot.height) / 2, dot.width, dot.height);
        // A radius of half the height turns each dot into a capsule.
        fillRoundedRect(painter, capsule, dot.height / 2, toQColor(dot.fill, colors));
        x += dot.width + look.spacing;
    }
}

StatusChipLook statusChipLook(const TypographyScale& typography, const SpacingScale& spacing, const std::string& text,
                              const std::string& systemImage, Color tint) {
    return {
        .label = {text, Font::system(typography.captionSize, FontWeight::semibold), tint},
        .systemImage = systemImage,
        .symbolSize = typography.captionSize,
        .iconSpacing = 4,
        .paddingH = spacing.sm,
        .paddingV = 5,
        .fill = tint.opacity(0.1),
        .stroke = {tint.opacity(0.25), 1},
    };
}

OnboardingStatusChip::OnboardingStatusChip(std::string text, std::string systemImage, Color tint, QWidget* parent)
    : QWidget(parent), text_(std::move(text)), systemImage_(std::move(systemImage)), tint_(tint) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(QString::fromStdString(text_));
    componentkit::adoptAccessibility(this);
}

StatusChipLook OnboardingStatusChip::look() const {
    return statusChipLook(env_(env::typography), env_(env::spacing), text_, systemImage_, tint_);
}

QSize OnboardingStatusChip::sizeHint() const {
    StatusChipLook chip = look();
    QFontMetricsF metrics(toQFont(chip.label.font));
    double side = symbolSide(chip.symbolSize);
    double width = side + chip.iconSpacing + metrics.horizontalAdvance(QString::fromStdString(chip.label.text)) + 2 * chip.paddingH;
    // Width is the symbol's side, the gap, the text advance and both horizontal paddings. Height
    // is the taller of symbol and text, plus both vertical paddings.
    double height = std::max(side, metrics.height()) + 2 * chip.paddingV;
    return {int(std::ceil(width)), int(std::ceil(height))};
}

void OnboardingStatusChip::paintEvent(QPaintEvent*) {
    StatusChipLook chip = look();
    ColorContext colors = ColorContext::read(env_);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF bounds = rect();
    // A radius of half the height makes the chip a capsule at any size it is given.
    double radius = bounds.height() / 2;
    fillRoundedRect(painter, bounds, radius, toQColor(chip.fill, colors));
    strokeInside(painter, bounds, radius, chip.stroke.width, toQColor(chip.stroke.color, colors));
    QRectF content = bounds.adjusted(chip.paddingH, chip.paddingV, -chip.paddingH, -chip.paddingV);
    double side = symbolSide(chip.symbolSize);
    QColor color = toQColor(chip.label.color, colors);
    // The symbol takes a column as wide as its side on the leading edge of the padded content. The
    // text starts after that column and the icon spacing, and is centred vertically.
    paintSymbol(painter, QRectF(content.left(), content.top(), side, content.height()), chip.systemImage,
                chip.symbolSize, color);
    painter.setFont(toQFont(chip.label.font));
    painter.setPen(color);
    painter.drawText(content.adjusted(side + chip.iconSpacing, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     QString::fromStdString(chip.label.text));
}

}  // namespace orvane::onboarding
