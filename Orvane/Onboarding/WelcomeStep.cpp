/*
 * Builds the first onboarding page from nested layouts. An icon tile and the headline and summary
 * come first, then a panel of the rows from welcomeFeatures, with an indented divider between
 * neighbouring rows. The page sits in a frame capped at 620 wide and the panel in one capped at
 * 460. The private tile and divider widgets read colours and typography through their EnvReader
 * each time they paint. rows() recovers the feature rows by searching the panel's children.
 */
#include "Orvane/Onboarding/WelcomeStep.h"

#include "ComponentKit/Painting.h"
#include "ComponentKit/Tokens.h"
#include "Orvane/Onboarding/OnboardingChrome.h"
#include "Orvane/Onboarding/OnboardingPalette.h"
#include "Orvane/Onboarding/OnboardingText.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace orvane::onboarding {

using namespace componentkit;
using Palette = OnboardingPalette;

namespace {

constexpr double kIconSide = 72;
constexpr double kIconRadius = 16;
constexpr double kDividerIndent = 38;

// The feature row's symbol tile: 24 points, rounded, with one point of room above it.
class FeatureSymbolTile final : public QWidget {
public:
    FeatureSymbolTile(std::string symbol, QWidget* parent) : QWidget(parent), symbol_(std::move(symbol)) {
        setFixedSize(24, 25);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        ColorContext colors = ColorContext::read(env_);
        // The symbol's size follows the caption size of the typography in effect at paint time,
        // not at construction.
        double fontSize = env_(env::typography).captionSize;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QRectF tile(0, 1, 24, 24);
        fillRoundedRect(painter, tile, 7, toQColor(Palette::surface, colors));
        strokeInside(painter, tile, 7, 0.8, toQColor(Palette::borderSubtle, colors));
        paintSymbol(painter, tile, symbol_, fontSize, toQColor(Palette::foreground.opacity(0.9), colors));
    }

private:
    std::string symbol_;
    EnvReader env_{this};
};

// A one-point rule in the subtle border colour, starting `indent` points in.
class Divider final : public QWidget {
public:
    Divider(double indent, QWidget* parent) : QWidget(parent), indent_(indent) {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // The fill runs from indent_ to the right edge. A 400-wide divider with the 38-point
        // indent draws a 362-point rule.
        painter.fillRect(QRectF(indent_, 0, width() - indent_, 1), toQColor(Palette::borderSubtle, ColorContext::read(env_)));
    }

private:
    double indent_;
    EnvReader env_{this};
};

}  // namespace

const std::vector<WelcomeFeature>& welcomeFeatures() {
    // The list is built on the first call and returned by reference. Its order is the order of the
    // rows on the page.
    static const std::vector<WelcomeFeature> features{
        {"keyboard", "Global remapping", "Apply key transforms across all apps."},
        {"capslock", "Dual-role trigger", "Tap for Escape, hold for Orvane mode."},
        {"square.stack.3d.up", "Rule groups", "Exclude specific apps by application ID."},
    };
    return features;
}

AppIconTile::AppIconTile(QIcon icon, QWidget* parent) : QWidget(parent), icon_(std::move(icon)) {
    setFixedSize(int(kIconSide), int(kIconSide));
}

void AppIconTile::paintEvent(QPaintEvent*) {
    ColorContext colors = ColorContext::read(env_);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QRectF tile(0, 0, kIconSide, kIconSide);
    if (!icon_.isNull()) {
        // The pixmap is requested in device pixels, 144 by 144 at a ratio of 2, then drawn into
        // the 72-point tile.
        double scale = devicePixelRatioF();
        QPixmap pixmap = icon_.pixmap(QSize(int(kIconSide * scale), int(kIconSide * scale)));
        // save and restore limit the rounded clip to the image, so the border stroked afterwards
        // is not cut. With a null icon only the border is drawn.
        painter.save();
        painter.setClipPath(roundedRectPath(tile, kIconRadius));
        painter.drawPixmap(tile, pixmap, QRectF(pixmap.rect()));
        painter.restore();
    }
    strokeInside(painter, tile, kIconRadius, 1, toQColor(Palette::border, colors));
}

WelcomeFeatureRow::WelcomeFeatureRow(const WelcomeFeature& feature, QWidget* parent) : QWidget(parent), feature_(feature) {
    // Tokens come from the parent passed in, so it must already be where the environment reaches
    // it.
    TypographyScale typography = Environment::read(parent, env::typography);
    SpacingScale spacing = Environment::read(parent, env::spacing);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 11, 14, 11);
    row->setSpacing(int(spacing.md));
    row->addWidget(new FeatureSymbolTile(feature.icon, this), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(new TextBlock({{feature.title, Font::system(14, FontWeight::semibold), Palette::foreground}}, this));
    texts->addWidget(new TextBlock(
        {{feature.detail, Font::system(typography.labelSize, FontWeight::regular), Palette::foregroundSubtle}}, this));
    // Stretch 1 gives the texts all the width beyond the tile.
    row->addLayout(texts, 1);
}

WelcomeOnboardingStepView::WelcomeOnboardingStepView(QIcon appIcon, QWidget* parent) : QWidget(parent) {
    auto* page = new QWidget(this);
    auto* stack = new QVBoxLayout(page);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(28);

    auto* header = new QVBoxLayout;
    header->setSpacing(16);
    iconTile_ = new AppIconTile(std::move(appIcon), page);
    header->addWidget(iconTile_, 0, Qt::AlignHCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    texts->addWidget(new TextBlock(
        {{kWelcomeHeadline, Font::system(30, FontWeight::semibold), Palette::foreground}, Qt::AlignHCenter, 1}, page));
    texts->addWidget(new TextBlock(
        {{kWelcomeSummary, Font::system(14, FontWeight::regular), Palette::foregroundSubtle}, Qt::AlignHCenter}, page));
    header->addLayout(texts);
    stack->addLayout(header);

    auto* rows = new QWidget;
    auto* list = new QVBoxLayout(rows);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    // The rows read the window's tokens while they are built, so they are made inside it.
    rows->setParent(page);
    // A divider goes before every row but the first, so three features give two dividers.
    bool first = true;
    for (const WelcomeFeature& feature : welcomeFeatures()) {
        if (!first) list->addWidget(new Divider(kDividerIndent, rows));
        list->addWidget(new WelcomeFeatureRow(feature, rows));
        first = false;
    }
    featurePanel_ = new OnboardingPanel(rows, 0, true);
    stack->addWidget(new MaxWidthFrame(featurePanel_, 460, false, page));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new MaxWidthFrame(page, 620, true, this));
}

std::vector<WelcomeFeatureRow*> WelcomeOnboardingStepView::rows() const {
    // findChildren searches recursively, so rows are found however deep the panel nests them.
    // Dividers are left out by their type.
    QList<WelcomeFeatureRow*> found = featurePanel_->findChildren<WelcomeFeatureRow*>();
    return {found.begin(), found.end()};
}

}  // namespace orvane::onboarding
