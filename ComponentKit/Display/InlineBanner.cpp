/*
 * Builds the inline banner widget. bannerLook turns the environment tokens, the style, the parts
 * present and the dismiss hover into a BannerLook. InlineBanner applies that look to its icon,
 * wrapped texts and buttons, and paints the tinted background behind them. readEnvironment reruns
 * after rebuildButtons, which creates or deletes the action and dismiss buttons as labels and
 * callbacks change. Hovering the dismiss button drives an Animator between 0 and 1, and the button
 * paints by blending its resting and hovered looks at that value.
 */
#include "ComponentKit/Display/InlineBanner.h"

#include "ComponentKit/Display/DisplayPainting.h"
#include "ComponentKit/Display/WrappedText.h"
#include "ComponentKit/Painting.h"
#include "ComponentKit/QtFrameClock.h"
#include "ComponentKit/SymbolRegistry.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace componentkit {

namespace {

// Qt layouts take whole pixels, so fractional paddings and gaps are rounded to the nearest.
int points(double value) { return int(std::lround(value)); }

// The style icon in its column, lowered by its top padding.
class BannerIcon final : public QWidget {
public:
    explicit BannerIcon(QWidget* parent) : QWidget(parent) {}

    void setLook(const BannerLook& look, QColor color) {
        look_ = look;
        color_ = color;
        // As wide as the icon column, and tall enough for the top padding plus a square glyph of
        // the font size.
        setFixedSize(ceilExtent(look.iconWidth), ceilExtent(look.iconTopPadding + look.iconFont.size));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const double side = look_.iconFont.size;
        // The glyph is centred across the column and starts below the top padding.
        SymbolRegistry::shared().paint(painter, QRectF((width() - side) / 2, look_.iconTopPadding, side, side),
                                       look_.icon, color_);
    }

private:
    BannerLook look_;
    QColor color_;
};

// A plain text button.
class TextAction final : public QAbstractButton {
public:
    TextAction(QString text, QWidget* parent) : QAbstractButton(parent) {
        setText(text);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    void setLook(const Font& font, QColor color) {
        font_ = font;
        color_ = color;
        // The font decides sizeHint, so the layout must query it again.
        updateGeometry();
        update();
    }

    QSize sizeHint() const override {
        QFontMetricsF metrics(toQFont(font_));
        return QSize(ceilExtent(metrics.horizontalAdvance(text())), ceilExtent(metrics.height()));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setFont(toQFont(font_));
        // While pressed, the text is drawn at 60 % of its alpha.
        painter.setPen(isDown() ? QColor::fromRgbF(color_.redF(), color_.greenF(), color_.blueF(), color_.alphaF() * 0.6f)
                                : color_);
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
    }

private:
    Font font_;
    QColor color_;
};

// The "xmark" with a disc that shows while hovered; the banner keeps the hover state.
class DismissButton final : public QAbstractButton {
public:
    DismissButton(InlineBanner* banner, std::function<void(bool)> onHover)
        : QAbstractButton(banner), banner_(banner), onHover_(std::move(onHover)) {
        // Without WA_Hover, Qt sends no HoverEnter or HoverLeave events, and the hover disc would
        // never show.
        setAttribute(Qt::WA_Hover);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setAccessibleName(QStringLiteral("Dismiss"));
    }

    QSize sizeHint() const override {
        const BannerLook look = banner_->targetLook();
        // Example: a 10-point glyph with 4 points of padding gives an 18-point disc, 18.5 tall
        // with a top padding of 0.5.
        double side = look.dismissFont.size + 2 * look.dismissPadding;
        return QSize(ceilExtent(side), ceilExtent(side + look.dismissTopPadding));
    }

protected:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::HoverEnter) onHover_(true);
        if (event->type() == QEvent::HoverLeave) onHover_(false);
        return QAbstractButton::event(event);
    }

    void paintEvent(QPaintEvent*) override {
        const ColorContext colors = ColorContext::at(this);
        // Both looks are built on every paint so the disc and glyph colours can be blended by the
        // animator's presented value; the geometry comes from the resting look.
        const BannerLook rest = bannerLook(banner_->tokensForParts(), banner_->style(), banner_->content(), false);
        const BannerLook hovered = bannerLook(banner_->tokensForParts(), banner_->style(), banner_->content(), true);
        const double t = banner_->presentedDismissHover();
        const double side = rest.dismissFont.size + 2 * rest.dismissPadding;
        const QRectF disc(0, rest.dismissTopPadding, side, side);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(mixColors(toQColor(rest.dismissDisc, colors), toQColor(hovered.dismissDisc, colors), t));
        painter.drawEllipse(disc);
        const double glyph = rest.dismissFont.size;
        SymbolRegistry::shared().paint(
            painter, QRectF(disc.center().x() - glyph / 2, disc.center().y() - glyph / 2, glyph, glyph), "xmark",
            mixColors(toQColor(rest.dismissColor, colors), toQColor(hovered.dismissColor, colors), t));
    }

private:
    InlineBanner* banner_;
    std::function<void(bool)> onHover_;
};

}  // namespace

std::string_view iconName(BannerStyle style) {
    switch (style) {
        case BannerStyle::info: return "info.circle.fill";
        case BannerStyle::success: return "checkmark.circle.fill";
        case BannerStyle::warning: return "exclamationmark.triangle.fill";
        case BannerStyle::error: return "xmark.circle.fill";
    }
    // Reached only for a value outside the four styles, and gives an empty name.
    return {};
}

Color bannerColor(BannerStyle style, const SemanticPalette& palette, Color tint) {
    switch (style) {
        case BannerStyle::info: return tint;
        case BannerStyle::success: return palette.success;
        case BannerStyle::warning: return palette.warning;
        case BannerStyle::error: return palette.destructive;
    }
    return tint;
}

BannerLook bannerLook(const BannerTokens& tokens, BannerStyle style, const BannerContent& content,
                      bool dismissHovered) {
    const Color accent = bannerColor(style, tokens.palette, tokens.tintColor);
    const Color primary = Color::primary();
    const TypographyScale& type = tokens.typography;
    BannerLook look;
    look.paddingH = tokens.horizontalPadding;
    look.paddingV = tokens.controlPaddingV + 2;
    look.gap = tokens.spacing.sm;
    look.background.cornerRadius = tokens.cornerRadius;
    // The fill is the accent at twice the fill opacity, for example 0.16 for a fill opacity of
    // 0.08.
    look.background.fill = accent.opacity(tokens.fillOpacity * 2);
    if (tokens.isBordered) {
        look.background.stroke = StrokeLook{accent.opacity(tokens.borderOpacity), tokens.borderWidth, StrokePlacement::inside};
    }
    look.icon = iconName(style);
    look.iconFont = Font::system(type.bodySize, FontWeight::semibold);
    look.iconColor = Color::secondary();
    look.iconWidth = tokens.iconSize;
    look.iconTopPadding = content.hasTitle ? 1.5 : 0.5;
    look.textGap = tokens.spacing.xs;
    // With a title, the message drops to the label size in the secondary colour; without one, the
    // message takes the body size and the 0.9 primary colour.
    if (content.hasTitle) {
        look.titleFont = Font::system(type.labelSize, FontWeight::medium);
        look.titleColor = primary.opacity(0.9);
        look.messageFont = Font::system(type.labelSize, FontWeight::regular);
        look.messageColor = Color::secondary();
    } else {
        look.messageFont = Font::system(type.bodySize, FontWeight::regular);
        look.messageColor = primary.opacity(0.9);
    }
    // actionFont stays empty without an action, and titleFont without a title; readEnvironment
    // dereferences them only when the matching widget exists.
    if (content.hasAction) {
        look.actionFont = Font::system(type.labelSize, FontWeight::semibold);
        look.actionColor = accent;
    }
    look.showsDismiss = content.hasDismiss;
    look.dismissFont = Font::system(type.microSize, FontWeight::semibold);
    look.dismissColor = Color::foreground(dismissHovered ? Color::Level::primary : Color::Level::tertiary);
    look.dismissPadding = tokens.spacing.xs;
    // At rest the disc is fully transparent; hovered, it takes twice the border opacity, for
    // example 0.2 for 0.1.
    look.dismissDisc = primary.opacity(dismissHovered ? tokens.borderOpacity * 2 : 0);
    return look;
}

// Delegates with no title, so the message alone uses the body-size styling.
InlineBanner::InlineBanner(QString message, BannerStyle style, QWidget* parent)
    : InlineBanner(std::nullopt, std::move(message), style, parent) {}

InlineBanner::InlineBanner(std::optional<QString> title, QString message, BannerStyle style, QWidget* parent)
    : QWidget(parent),
      titleText_(std::move(title)),
      style_(style),
      env_(this, [this] { readEnvironment(); }),
      dismissHover_(frameClockFor(this)),
      row_(new QHBoxLayout(this)),
      column_(new QVBoxLayout),
      icon_(new BannerIcon(this)),
      message_(new WrappedText(message, this)) {
    // The icon hugs the top. The text column takes stretch 1 so it gets the leftover width, and a
    // dismiss button added later lands at the right end of the row.
    row_->addWidget(icon_, 0, Qt::AlignTop);
    row_->addLayout(column_, 1);
    column_->setContentsMargins(0, 0, 0, 0);
    if (titleText_) {
        title_ = new WrappedText(*titleText_, this);
        column_->addWidget(title_);
    }
    column_->addWidget(message_);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Wrapped text makes the height depend on the width, so the banner reports height for width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Only the dismiss button paints from the hover value, so only it repaints on each animation
    // step.
    dismissHover_.setOnChange([this](double) {
        if (dismiss_) dismiss_->update();
    });
    // Applies the first look; no buttons exist yet because no callbacks have been set.
    readEnvironment();
}

BannerContent InlineBanner::content() const {
    // An action counts only with both a label and a non-empty callback; a dismiss counts only with
    // a non-empty callback.
    return {titleText_.has_value(), actionLabel_.has_value() && bool(onAction_), bool(onDismiss_)};
}

BannerLook InlineBanner::targetLook() const { return bannerLook(tokens_, style_, content(), dismissHovered_); }

void InlineBanner::setAction(std::optional<QString> label, std::function<void()> onAction) {
    actionLabel_ = std::move(label);
    onAction_ = std::move(onAction);
    rebuildButtons();
}

void InlineBanner::setOnDismiss(std::function<void()> onDismiss) {
    onDismiss_ = std::move(onDismiss);
    rebuildButtons();
}

void InlineBanner::rebuildButtons() {
    const BannerContent now = content();
    // Each button has three cases: create it when it is newly needed, delete it when it is no
    // longer needed or, for the action, just update its label.
    if (now.hasAction && !action_) {
        action_ = new TextAction(*actionLabel_, this);
        connect(action_, &QAbstractButton::clicked, this, [this] {
            if (onAction_) onAction_();
        });
        // Added after the message, so the action sits under the text, left-aligned rather than
        // stretched.
        column_->addWidget(action_, 0, Qt::AlignLeft);
    } else if (!now.hasAction && action_) {
        delete action_;
        action_ = nullptr;
    } else if (action_) {
        action_->setText(*actionLabel_);
    }
    if (now.hasDismiss && !dismiss_) {
        dismiss_ = new DismissButton(this, [this](bool hovered) { setDismissHovered(hovered); });
        connect(dismiss_, &QAbstractButton::clicked, this, [this] {
            if (onDismiss_) onDismiss_();
        });
        row_->addWidget(dismiss_, 0, Qt::AlignTop);
    } else if (!now.hasDismiss && dismiss_) {
        delete dismiss_;
        dismiss_ = nullptr;
        // The hover state resets with the button, so a later button starts at rest rather than
        // mid-fade.
        dismissHovered_ = false;
        dismissHover_.jumpTo(0);
    }
    // A change of content alters fonts and colours, and new buttons still need styling.
    readEnvironment();
}

void InlineBanner::setDismissHovered(bool hovered) {
    // Repeated hover events do not restart the animation.
    if (hovered == dismissHovered_) return;
    dismissHovered_ = hovered;
    dismissHover_.animateTo(hovered ? 1 : 0, tokens_.motionFast);
}

void InlineBanner::readEnvironment() {
    tokens_ = BannerTokens::read(env_);
    const ColorContext colors = ColorContext::read(env_);
    // The frame clock is read through env_, and the animator is pointed again at
    // frameClockFor(this).
    env_(env::frameClock);
    dismissHover_.setClock(frameClockFor(this));
    const BannerLook look = targetLook();
    row_->setContentsMargins(points(look.paddingH), points(look.paddingV), points(look.paddingH), points(look.paddingV));
    row_->setSpacing(points(look.gap));
    column_->setSpacing(points(look.textGap));
    // The constructor always creates icon_ as a BannerIcon, and rebuildButtons always creates
    // action_ as a TextAction, which is what these static casts rely on.
    static_cast<BannerIcon*>(icon_)->setLook(look, toQColor(look.iconColor, colors));
    if (title_) {
        title_->setTextFont(*look.titleFont);
        title_->setColor(toQColor(look.titleColor, colors));
    }
    message_->setTextFont(look.messageFont);
    message_->setColor(toQColor(look.messageColor, colors));
    if (action_) static_cast<TextAction*>(action_)->setLook(*look.actionFont, toQColor(look.actionColor, colors));
    if (dismiss_) {
        // The dismiss button reads targetLook itself for its size and colours, so it only needs to
        // measure again and repaint.
        dismiss_->updateGeometry();
        dismiss_->update();
    }
    updateGeometry();
    update();
}

void InlineBanner::paintEvent(QPaintEvent*) {
    const BannerLook look = targetLook();
    const ColorContext colors = ColorContext::read(env_);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Only the background is painted here; the children draw on top of it.
    paintShape(painter, rect(), look.background, colors);
}

}  // namespace componentkit
