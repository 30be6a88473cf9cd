/*
 * Draws the preset step: a heading and a panel of three selectable cards, one per preset, that act
 * as a radio group. presetCardLook turns the environment's tokens, a card's texts and its selected
 * state into a look. layOutCard turns a look and a width into the rectangles that PresetCard uses
 * both to measure and to paint, so the height it asks for and what it draws agree. The selection
 * lives in the Binding given to PresetOnboardingStepView. Clicks and arrow keys write to it, and
 * refresh then pushes it to every card, which restyles itself and updates its focus policy and
 * accessible state.
 */
#include "Orvane/Onboarding/PresetStep.h"

#include "ComponentKit/Accessibility/ControlKeys.h"
#include "ComponentKit/Accessibility/FocusRing.h"
#include "ComponentKit/Painting.h"
#include "ComponentKit/Tokens.h"
#include "Orvane/Onboarding/OnboardingButtons.h"
#include "Orvane/Onboarding/OnboardingChrome.h"
#include "Orvane/Onboarding/OnboardingPalette.h"
#include "Orvane/Onboarding/OnboardingText.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace orvane::onboarding {

using namespace componentkit;
using Palette = OnboardingPalette;

namespace {

// The selection symbol has no font of its own: it takes the body text's.
constexpr double kSymbolFontSize = 13;

// Rectangles in the card's coordinates, plus the card's total height at the width it was laid out
// for.
struct CardGeometry {
    QRectF symbol;
    QRectF title;
    QRectF badge;
    QRectF description;
    double height = 0;
};

// The pill around the badge label is the label's advance plus horizontal padding on each side, and
// the font height plus vertical padding. For example, a 60-point label with paddingH 6 and
// paddingV 2 in a 15-point-high font gives a pill of 72 × 19.
QSizeF badgeSize(const PresetBadgeLook& badge) {
    QFontMetricsF metrics(toQFont(badge.label.font));
    return {metrics.horizontalAdvance(QString::fromStdString(badge.label.text)) + 2 * badge.paddingH,
            metrics.height() + 2 * badge.paddingV};
}

// The card has columns of padding, then the symbol, then spacing, then the texts. For example, at
// width 400 with padding 12, symbolWidth 16 and spacing 12, textLeft is 40 and the description
// wraps within 400 − 40 − 12 − 12 = 336.
CardGeometry layOutCard(const PresetCardLook& look, double width) {
    CardGeometry g;
    double textLeft = look.padding + look.symbolWidth + look.spacing;
    // The flexible spacer after the texts keeps the stack's spacing from the trailing edge.
    double textWidth = std::max(width - textLeft - look.spacing - look.padding, 1.0);
    QFontMetricsF titleMetrics(toQFont(look.title.font));
    double titleWidth = titleMetrics.horizontalAdvance(QString::fromStdString(look.title.text));
    double rowHeight = titleMetrics.height();
    QSizeF badge = look.badge ? badgeSize(*look.badge) : QSizeF();
    // The title row is as tall as the taller of the title and the badge.
    rowHeight = std::max(rowHeight, badge.height());
    double descriptionHeight = textHeight({look.description}, textWidth);
    double textsHeight = rowHeight + look.lineSpacing + descriptionHeight;
    double symbolSideLength = symbolSide(kSymbolFontSize);
    // The content is as tall as the taller of the text stack and the symbol. When the texts are
    // shorter, they are centred vertically against the symbol.
    double content = std::max(textsHeight, symbolSideLength);
    g.height = std::ceil(look.padding * 2 + content);
    double textsTop = look.padding + (content - textsHeight) / 2;
    // The title, and the badge below it, are each centred vertically within the row.
    g.title = QRectF(textLeft, textsTop + (rowHeight - titleMetrics.height()) / 2, titleWidth, titleMetrics.height());
    if (look.badge) {
        g.badge = QRectF(textLeft + titleWidth + look.titleSpacing, textsTop + (rowHeight - badge.height()) / 2,
                         badge.width(), badge.height());
    }
    g.description = QRectF(textLeft, textsTop + rowHeight + look.lineSpacing, textWidth, descriptionHeight);
    // The symbol column spans the whole content height, and paintSymbol centres its square within
    // it.
    g.symbol = QRectF(look.padding, look.padding, look.symbolWidth, content);
    return g;
}

}  // namespace

// A function-local static, built on the first call and shared after that. Its order is the order
// in which the cards appear and in which the arrow keys step through them.
const std::vector<PresetCardTexts>& presetCards() {
    static const std::vector<PresetCardTexts> cards{
        {OnboardingPreset::orvaneHJKLPlusSymbols, "Navigation + Symbols", "Movement plus hold-to-type symbol shortcuts."},
        {OnboardingPreset::orvaneHJKL, "Navigation", "Arrow-style movement while Orvane is held."},
        {OnboardingPreset::symbolsOnly, "Symbols First", "Start with symbols and keep movement off."},
    };
    return cards;
}

PresetCardLook presetCardLook(const PresetCardTokens& tokens, const PresetCardTexts& card, bool isSelected) {
    PresetCardLook look;
    // The selected card gets a more opaque surface fill (0.9 against 0.45); the border is the same
    // in both states.
    look.background = {tokens.cornerRadius, ShapeStyle(Palette::surface.opacity(isSelected ? 0.9 : 0.45)),
                       StrokeLook{Palette::borderSubtle, tokens.borderWidth}, Shadow::none()};
    look.symbol = isSelected ? "checkmark.circle.fill" : "circle";
    look.symbolColor = isSelected ? Palette::successGreen : Palette::foregroundMuted;
    look.symbolWidth = tokens.spacing.lg;
    look.padding = tokens.spacing.md;
    look.spacing = tokens.spacing.md;
    look.titleSpacing = tokens.spacing.xs;
    look.lineSpacing = tokens.spacing.nano;
    look.title = {card.title, Font::system(14, FontWeight::semibold), Palette::foreground};
    look.description = {card.description, Font::system(tokens.typography.labelSize, FontWeight::regular),
                        Palette::foregroundSubtle};
    // Only the recommended preset carries a badge. For the others it stays empty, and both
    // layOutCard and paintEvent check for that.
    if (card.preset == kRecommendedPreset) {
        look.badge = PresetBadgeLook{
            {kRecommendedBadge, Font::system(tokens.typography.captionSize, FontWeight::semibold),
             Palette::foreground.opacity(0.85)},
            tokens.spacing.xs + 2,
            2,
            Palette::surfaceCard.opacity(0.7),
            {Palette::borderSubtle, tokens.borderWidth}};
    }
    return look;
}

PresetCard::PresetCard(PresetCardTexts texts, QWidget* parent)
    : QAbstractButton(parent), texts_(std::move(texts)), ring_(new FocusRing(this)) {
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Starts with Tab focus; the view's refresh then limits it to the selected card, so Tab
    // reaches one card of the group and the arrow keys move within it.
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(QString::fromStdString(texts_.title));
    // The drawn badge says it to the eye; a reader hears it before the description.
    const std::string recommended = texts_.preset == kRecommendedPreset ? std::string(kRecommendedBadge) + ". " : "";
    setAccessibleDescription(QString::fromStdString(recommended + texts_.description));
    adoptAccessibility(this);
}

void PresetCard::addAccessibleStates(QAccessible::State& state) {
    // Screen readers announce the card as checkable, with its selection as the checked state.
    state.checkable = true;
    state.checked = selected_;
}

void PresetCard::keyPressEvent(QKeyEvent* event) {
    // Only unmodified keys, or keys from the keypad, move the selection. With any other modifier
    // held, the key falls through.
    const bool plain = event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
    const int step = event->key() == Qt::Key_Up || event->key() == Qt::Key_Left     ? -1
                     : event->key() == Qt::Key_Down || event->key() == Qt::Key_Right ? 1
                                                                                      : 0;
    if (plain && step != 0 && arrow_) {
        arrow_(step);
        return;
    }
    // clickOnEnter gets the key first, and the base button handling runs only if it declines the
    // key.
    if (!clickOnEnter(this, event)) QAbstractButton::keyPressEvent(event);
}

void PresetCard::setSelected(bool selected) {
    // The focus policy is set before the early return, so it is corrected even when the selection
    // does not change. Unselected cards take focus only by click, so Tab skips them.
    setFocusPolicy(selected ? Qt::TabFocus : Qt::ClickFocus);
    if (selected == selected_) return;
    selected_ = selected;
    update();
    // Only the checked flag is reported as changed.
    QAccessible::State changed;
    changed.checked = true;
    notifyAccessibleState(this, changed);
}

PresetCardTokens PresetCard::tokens() const {
    // The tokens are read from the environment on every call, so the looks follow any change in
    // the environment.
    return {env_(env::spacing), env_(env::typography), env_(env::cornerRadius), env_(env::borderWidth)};
}

PresetCardLook PresetCard::look() const { return presetCardLook(tokens(), texts_, selected_); }

// Uses the same geometry as paintEvent, so the height the card asks for is the height it draws
// into.
int PresetCard::heightForWidth(int width) const { return int(layOutCard(look(), width).height); }

QSize PresetCard::sizeHint() const {
    PresetCardLook card = look();
    QFontMetricsF metrics(toQFont(card.description.font));
    // The natural width fits the description on one line. It adds both paddings, the symbol, the
    // spacing before and after the texts, and the description's advance.
    double width = card.padding * 2 + card.symbolWidth + card.spacing * 2 +
                   metrics.horizontalAdvance(QString::fromStdString(card.description.text));
    return {int(std::ceil(width)), heightForWidth(int(std::ceil(width)))};
}

// The height is the one at the card's natural width: a narrower card grows as its text wraps
// (height for width), but the window's smallest size is not made for the narrowest card.
QSize PresetCard::minimumSizeHint() const { return {120, sizeHint().height()}; }

bool PresetCard::hitButton(const QPoint& position) const {
    // A press counts only inside the rounded shape, so the corners outside the radius do not press
    // the card.
    return roundedRectPath(rect(), look().background.cornerRadius).contains(QPointF(position));
}

void PresetCard::paintEvent(QPaintEvent*) {
    PresetCardLook card = look();
    CardGeometry g = layOutCard(card, width());
    ColorContext colors = ColorContext::read(env_);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paintShape(painter, rect(), card.background, colors);
    // The content dims while the card is pressed. The background is drawn before this and the
    // focus ring after opacity is reset to 1, so both stay at full strength.
    painter.setOpacity(plainButtonContentOpacity(isDown()));
    paintSymbol(painter, g.symbol, card.symbol, kSymbolFontSize, toQColor(card.symbolColor, colors));
    painter.setFont(toQFont(card.title.font));
    painter.setPen(toQColor(card.title.color, colors));
    // The title is drawn on a single line and never wraps; only the description wraps.
    painter.drawText(g.title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, QString::fromStdString(card.title.text));
    if (card.badge) {
        const PresetBadgeLook& badge = *card.badge;
        // A radius of half the height makes the badge a capsule.
        double radius = g.badge.height() / 2;
        fillRoundedRect(painter, g.badge, radius, toQColor(badge.fill, colors));
        strokeInside(painter, g.badge, radius, badge.stroke.width, toQColor(badge.stroke.color, colors));
        painter.setFont(toQFont(badge.label.font));
        painter.setPen(toQColor(badge.label.color, colors));
        painter.drawText(g.badge, Qt::AlignCenter | Qt::TextSingleLine, QString::fromStdString(badge.label.text));
    }
    paintText(painter, g.description, {card.description}, colors);
    painter.setOpacity(1);
    ring_->paint(painter, QRectF(rect()), card.background.cornerRadius);
}

PresetOnboardingStepView::PresetOnboardingStepView(Binding<OnboardingPreset> selectedPreset, QWidget* parent)
    : QWidget(parent), selectedPreset_(std::move(selectedPreset)) {
    SpacingScale spacing = Environment::read(this, env::spacing);

    auto* page = new QWidget(this);
    auto* stack = new QVBoxLayout(page);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(int(spacing.lg));

    auto* heading = new QVBoxLayout;
    heading->setSpacing(6);
    heading->addWidget(new TextBlock(
        {{kPresetHeading, Font::system(24, FontWeight::semibold), Palette::foreground}, Qt::AlignHCenter}, page));
    heading->addWidget(new TextBlock(
        {{kPresetSubheading, Font::system(14, FontWeight::regular), Palette::foregroundSubtle}, Qt::AlignHCenter}, page));
    stack->addLayout(heading);

    auto* list = new QWidget(page);
    auto* cards = new QVBoxLayout(list);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(int(spacing.md));
    for (const PresetCardTexts& texts : presetCards()) {
        auto* card = new PresetCard(texts, list);
        cards->addWidget(card);
        cards_.push_back(card);
        // A click writes the binding, and refresh then restyles every card from it.
        connect(card, &QAbstractButton::clicked, this, [this, preset = texts.preset] {
            selectedPreset_.set(preset);
            refresh();
        });
        // Each handler captures its own card's index. The card is pushed before the lambda is
        // built, so cards_.size() − 1 is that index.
        card->setArrowHandler([this, index = cards_.size() - 1](int step) {
            // The ends wrap, as a radio group's do.
            const std::size_t count = cards_.size();
            // Stepping back adds count − 1 instead of subtracting 1, so the unsigned index never
            // goes below zero. With three cards, Up from index 0 gives (0 + 2) % 3 = 2, and Down
            // from index 2 gives (2 + 1) % 3 = 0.
            PresetCard* next = cards_[(index + (step > 0 ? 1 : count - 1)) % count];
            selectedPreset_.set(next->preset());
            refresh();
            // Focus follows the selection so the next arrow key reaches the new card; refresh has
            // already given that card Tab focus.
            next->setFocus(Qt::OtherFocusReason);
        });
    }
    panel_ = new OnboardingPanel(list, 14, true);
    // The card list is capped at 500 points inside a page that is itself capped at 620 and fills
    // the step's height.
    stack->addWidget(new MaxWidthFrame(panel_, 500, false, page));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new MaxWidthFrame(page, 620, true, this));
    // The first refresh marks the bound preset's card and sets every card's focus policy.
    refresh();
}

void PresetOnboardingStepView::refresh() {
    // If the bound preset matches no card, no card is selected and every card can take focus only
    // by click.
    OnboardingPreset chosen = selectedPreset_.get();
    for (PresetCard* card : cards_) card->setSelected(card->preset() == chosen);
}

}  // namespace orvane::onboarding
