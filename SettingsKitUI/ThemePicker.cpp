/*
 * Builds the two theme rows. ThemeCard paints one built-in theme as a rounded card with a strip of
 * three colour swatches over its name. Its plain and marked looks both come from themeCardLook and
 * the environment tokens, and an Animator value blends between them. SettingsThemePicker sets one
 * card per kAllThemeTypes entry in a horizontal row inside a SettingsRow. Its choose() moves the
 * mark and tells the ThemeManager inside one withAnimation call, so each card's setSelected can
 * pick that animation up from Transaction::current(). SettingsThemeExporter puts three
 * secondary-styled buttons in a second row, and their clicks go to the output or to the manager.
 */
#include "SettingsKitUI/ThemePicker.h"

#include "ComponentKit/Buttons/Button.h"
#include "ComponentKit/Display/DisplayPainting.h"
#include "ComponentKit/Forms/FormSupport.h"
#include "ComponentKit/Painting.h"
#include "ComponentKit/QtFrameClock.h"
#include "ComponentKit/Transaction.h"
#include "SettingsKitUI/SettingsRow.h"
#include "SettingsKitUI/SettingsThemeManager.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace settingskitui {

using namespace componentkit;

namespace {
// The platform's caption font.
constexpr Font kCaptionFont = Font::system(10, FontWeight::regular);

// Installs a zero-margin horizontal layout on the widget. QLayout spacing is an int, so the token
// is rounded first: 7.5 becomes 8.
QHBoxLayout* rowLayout(QWidget* widget, double spacing) {
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(int(std::lround(spacing)));
    return layout;
}
}  // namespace

// Selection triples the fill opacity, so 0.05 becomes 0.15. It also swaps the border from primary
// at borderOpacity and borderWidth to the tint at 0.72 with twice the width. Swatches and strip
// border come from createTheme(type), so each card previews its own theme rather than the one in
// use.
ThemeCardLook themeCardLook(const ThemeCardTokens& tokens, ThemeType type, bool selected) {
    const SettingsTheme theme = createTheme(type);
    const Color primary = Color::primary();
    ThemeCardLook look;
    look.card.cornerRadius = tokens.cornerRadius;
    look.card.fill = ShapeStyle(primary.opacity(selected ? tokens.fillOpacity * 3 : tokens.fillOpacity));
    look.card.stroke = selected ? StrokeLook{tokens.tintColor.opacity(0.72), tokens.borderWidth * 2, StrokePlacement::inside}
                                : StrokeLook{primary.opacity(tokens.borderOpacity), tokens.borderWidth, StrokePlacement::inside};
    look.padding = tokens.spacing.sm;
    look.gap = tokens.spacing.xs;
    look.swatches = {theme.primaryBackground, theme.accentColor, theme.primaryText};
    look.stripBorder = theme.borderColor;
    // The name text is the theme's raw value, in primary when marked and secondary otherwise; the
    // font is the same in both looks.
    look.name = TextLook{std::string(rawValue(type)), kCaptionFont, selected ? primary : Color::secondary()};
    return look;
}

// The Animator starts at the end that matches selected, so a card built marked shows fully marked
// with no fade.
ThemeCard::ThemeCard(ThemeType type, bool selected, QWidget* parent)
    : QAbstractButton(parent), type_(type), selected_(selected), selectedAmount_(frameClockFor(this), selected ? 1 : 0) {
    selectedAmount_.setOnChange([this](double) { update(); });
    // Tokens feed both sizeHint and paintEvent, so an environment change re-points the Animator to
    // the current frame clock and redoes geometry and paint.
    env_.setCallback([this] {
        selectedAmount_.setClock(frameClockFor(this));
        updateGeometry();
        update();
    });
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(QString::fromUtf8(rawValue(type).data(), int(rawValue(type).size())));
}

// An unchanged value returns at once, so a repeated call never restarts a running fade.
void ThemeCard::setSelected(bool selected) {
    if (selected == selected_) return;
    selected_ = selected;
    // The frame clock is read through env_ and handed to the Animator again, so the fade runs on
    // whichever clock is in force now.
    env_(env::frameClock);
    selectedAmount_.setClock(frameClockFor(this));
    // Inside an animated transaction the amount moves with that transaction's animation; outside
    // one it jumps straight to 0 or 1.
    if (const auto animation = Transaction::current()) {
        selectedAmount_.animateTo(selected ? 1 : 0, *animation);
    } else {
        selectedAmount_.jumpTo(selected ? 1 : 0);
    }
    update();
}

// Width is the larger of the strip (3 × 12 + 2 × 2 = 40) and the name's advance. Height is one
// swatch, the gap and one text line. Padding is added on both sides, and each sum goes through
// ceilExtent. For example, padding 8, gap 4 and a 13-unit line give 12 + 4 + 13 + 16 = 45 high.
QSize ThemeCard::sizeHint() const {
    const ThemeCardLook look = themeCardLook(ThemeCardTokens::read(env_), type_, selected_);
    QFontMetricsF metrics(toQFont(look.name.font));
    const double width = std::max(look.stripWidth(), metrics.horizontalAdvance(QString::fromStdString(look.name.text)));
    const double height = ThemeCardLook::kSwatchSize + look.gap + metrics.height();
    return QSize(ceilExtent(width + 2 * look.padding), ceilExtent(height + 2 * look.padding));
}

// Both looks are built on every paint. Fill, stroke colour, stroke width and name colour are
// interpolated by t, while corner radius, padding and strip placement come from the look that
// matches selected_.
void ThemeCard::paintEvent(QPaintEvent*) {
    const ThemeCardTokens tokens = ThemeCardTokens::read(env_);
    const ThemeCardLook marked = themeCardLook(tokens, type_, true);
    const ThemeCardLook plain = themeCardLook(tokens, type_, false);
    const ThemeCardLook& look = selected_ ? marked : plain;
    const ColorContext colors = ColorContext::read(env_);
    // A spring may overshoot; the blend stays between the two looks.
    const double t = std::clamp(selectedAmount_.value(), 0.0, 1.0);
    auto mix = [&](const Color& from, const Color& to) { return mixColors(toQColor(from, colors), toQColor(to, colors), t); };
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // themeCardLook always gives the fill a plain colour, which is why the fill's colour can be
    // dereferenced here.
    fillRoundedRect(painter, rect(), look.card.cornerRadius, mix(*plain.card.fill->color(), *marked.card.fill->color()));
    // The width is linear in t; with borderWidth 1, t = 0.5 gives 1 + (2 − 1) × 0.5 = 1.5.
    strokeInside(painter, rect(), look.card.cornerRadius,
                 plain.card.stroke->width + (marked.card.stroke->width - plain.card.stroke->width) * t,
                 mix(plain.card.stroke->color, marked.card.stroke->color));

    // The strip is centred horizontally and sits padding below the top.
    const QRectF strip(width() / 2.0 - look.stripWidth() / 2, look.padding, look.stripWidth(), ThemeCardLook::kSwatchSize);
    for (std::size_t i = 0; i < look.swatches.size(); ++i) {
        // Swatch i starts i × (12 + 2) = 14i from the strip's left edge.
        const QRectF swatch(strip.left() + double(i) * (ThemeCardLook::kSwatchSize + ThemeCardLook::kSwatchGap), strip.top(),
                            ThemeCardLook::kSwatchSize, ThemeCardLook::kSwatchSize);
        fillRoundedRect(painter, swatch, ThemeCardLook::kSwatchCornerRadius,
                        toQColor(look.swatches[i].resolve(colors.scheme), colors));
    }
    // The border is stroked round the whole strip after the swatches, so it lies over their outer
    // edges.
    strokeInside(painter, strip, ThemeCardLook::kSwatchCornerRadius, ThemeCardLook::kStripBorderWidth,
                 toQColor(look.stripBorder.resolve(colors.scheme), colors));

    painter.setFont(toQFont(look.name.font));
    painter.setPen(mix(plain.name.color, marked.name.color));
    // The name box runs from gap below the strip down to padding above the bottom, across the
    // inner width; the text is one centred line.
    const QRectF name(look.padding, strip.bottom() + look.gap, width() - 2 * look.padding,
                      height() - strip.bottom() - look.gap - look.padding);
    painter.drawText(name, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, QString::fromStdString(look.name.text));
}

// selected_ is metallic at this point, so only the Metallic card starts marked, whatever the
// manager holds.
SettingsThemePicker::SettingsThemePicker(ThemeManager& manager, QWidget* parent) : QWidget(parent), manager_(manager) {
    auto* cards = new QWidget;
    auto* layout = rowLayout(cards, Environment::read(this, env::spacing).sm);
    for (ThemeType type : kAllThemeTypes) {
        auto* card = new ThemeCard(type, type == selected_, cards);
        connect(card, &QAbstractButton::clicked, this, [this, type] { choose(type); });
        layout->addWidget(card);
        // Cards are stored by the enum's underlying value, the same index card() reads.
        cards_[static_cast<std::size_t>(type)] = card;
    }
    // env_ is read for env::spacing right after the callback is set, so later changes of that
    // token reset the row's spacing.
    env_.setCallback([this, layout = layout] { layout->setSpacing(int(std::lround(env_(env::spacing).sm))); });
    env_(env::spacing);
    row_ = new SettingsRow(QStringLiteral("Theme"), QStringLiteral("Choose the appearance style for settings"),
                           Qt::Horizontal, cards);
    rowLayout(this, 0)->addWidget(row_);
}

// This runs even when the type is already marked, and the manager is told each time. Doing all
// steps inside withAnimation with motionInteractive makes the cards fade rather than jump.
void SettingsThemePicker::choose(ThemeType type) {
    withAnimation(env_(env::motionInteractive), [&] {
        selected_ = type;
        for (ThemeCard* card : cards_) card->setSelected(card->type() == type);
        manager_.setTheme(type);
    });
}

SettingsThemeExporter::SettingsThemeExporter(ThemeManager& manager, platform::StandardOutput& output, QWidget* parent)
    : QWidget(parent) {
    auto* buttons = new QWidget;
    // The style is written on the container, so all three buttons inherit the secondary style
    // through the environment.
    EnvScope::on(buttons).write(env::buttonStyle, ComponentButtonStyle::secondary);
    auto* layout = rowLayout(buttons, Environment::read(this, env::spacing).sm);
    export_ = new Button(localized(QStringLiteral("Export")), buttons);
    import_ = new Button(localized(QStringLiteral("Import")), buttons);
    reset_ = new Button(localized(QStringLiteral("Reset")), buttons);
    for (Button* button : {export_, import_, reset_}) layout->addWidget(button);
    // output and manager are captured by reference, so each must outlive this widget.
    connect(export_, &QAbstractButton::clicked, this, [&output] { output.printLine("Exporting theme..."); });
    connect(import_, &QAbstractButton::clicked, this, [&output] { output.printLine("Importing theme..."); });
    connect(reset_, &QAbstractButton::clicked, this, [&manager] { manager.setCurrentTheme(SettingsTheme::metallic()); });
    row_ = new SettingsRow(QStringLiteral("Theme Actions"), QStringLiteral("Export or import custom themes"),
                           Qt::Horizontal, buttons);
    rowLayout(this, 0)->addWidget(row_);
}

}  // namespace settingskitui
