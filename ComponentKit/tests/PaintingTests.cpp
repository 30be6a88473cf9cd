/*
 * Exercises the painting helpers: inside and centred strokes, blurred shadows, colour clamping,
 * opaque materials, symbol drawing and PNG export. Each low-level test paints into a transparent
 * ARGB canvas, so any non-zero alpha marks a painted pixel. Card shows the pattern the other
 * components follow: a pure look function built from environment tokens and selection state, and a
 * paintEvent that only draws that look. The last test renders two such cards under a simulated
 * dark appearance and checks the saved image.
 */
#include "ComponentKit/AppTheme.h"
#include "ComponentKit/AppearanceBridge.h"
#include "ComponentKit/Environment.h"
#include "ComponentKit/Painting.h"
#include "ComponentKit/RenderToPng.h"
#include "ComponentKit/SymbolRegistry.h"
#include "ComponentKit/TokenWrites.h"
#include "ComponentKit/Tokens.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QVBoxLayout>
#include <QWidget>

#include <cmath>

using namespace componentkit;

namespace {

// Premultiplied ARGB filled with transparent starts every pixel at alpha 0, so a test can tell
// painted pixels from untouched ones.
QImage canvas(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

int alphaAt(const QImage& image, int x, int y) { return qAlpha(image.pixel(x, y)); }

// A card in the pattern every component follows: a pure look from tokens and state, and a
// paintEvent that only draws it.
struct CardLook {
    ShapeLook shape;
    TextLook title;
    std::string symbol;
    Color symbolColor;
};

// Reads every token through the reader at call time, so a card repaints with whatever the
// environment holds when it paints. Selection swaps only the fill and border colours.
CardLook cardLook(EnvReader& env, bool selected) {
    const SemanticPalette palette = env(env::semanticPalette);
    CardLook look;
    look.shape.cornerRadius = env(env::cornerRadius);
    look.shape.fill = selected ? palette.accentSurface : palette.surfaceCard;
    look.shape.stroke = StrokeLook{selected ? palette.accentBorder : palette.border, env(env::borderWidth)};
    look.shape.shadow = env(env::shadow);
    look.title = {"Orvane", env(env::typography).headlineFont(), palette.foreground};
    look.symbol = "checkmark.circle.fill";
    look.symbolColor = palette.success;
    return look;
}

class Card final : public QWidget {
public:
    explicit Card(bool selected) : selected_(selected) { setMinimumSize(220, 90); }

protected:
    // The colour context is read again on each paint because semantic colours are resolved against
    // it only in toQColor.
    void paintEvent(QPaintEvent*) override {
        CardLook look = cardLook(env_, selected_);
        ColorContext colors = ColorContext::read(env_);
        QPainter painter(this);
        // The shape is inset 16 on each side, 8 at the top and 24 at the bottom. The title starts
        // 40 in, past the 18-point symbol placed 12 from the left edge, which ends at 30.
        QRectF box = QRectF(rect()).adjusted(16, 8, -16, -24);
        paintShape(painter, box, look.shape, colors);
        painter.setFont(toQFont(look.title.font));
        painter.setPen(toQColor(look.title.color, colors));
        painter.drawText(box.adjusted(40, 0, 0, 0), Qt::AlignVCenter, QString::fromStdString(look.title.text));
        // Subtracting 9, half of the 18-point height, centres the symbol vertically in the box.
        SymbolRegistry::shared().paint(painter, QRectF(box.left() + 12, box.center().y() - 9, 18, 18), look.symbol,
                                       toQColor(look.symbolColor, colors));
    }

private:
    EnvReader env_{this};
    bool selected_;
};

}  // namespace

// With an edge at x 10, the inside stroke covers pixel 11 but not pixel 9, the centred stroke
// reaches pixel 9, and the inside stroke leaves the centre at (30, 30) empty.
TEST(Painting, AnInsideStrokeStaysInsideTheShapeAndACentredOneStraddlesIt) {
    const QRectF shape(10, 10, 40, 40);
    QImage inside = canvas(60, 60);
    {
        QPainter painter(&inside);
        strokeInside(painter, shape, 8, 4, Qt::black);
    }
    QImage centred = canvas(60, 60);
    {
        QPainter painter(&centred);
        strokeCentered(painter, shape, 8, 4, Qt::black);
    }
    EXPECT_GT(alphaAt(inside, 11, 30), 200);  // the line's outer half lies on the shape's edge
    EXPECT_EQ(alphaAt(inside, 9, 30), 0);
    EXPECT_GT(alphaAt(centred, 9, 30), 200);
    EXPECT_EQ(alphaAt(inside, 30, 30), 0);
}

TEST(Painting, AShadowIsBlurredAndOffsetBelowTheShape) {
    QImage image = canvas(120, 120);
    {
        QPainter painter(&image);
        paintShadow(painter, QRectF(30, 30, 40, 40), 10, Shadow::medium(), ColorContext{});
    }
    // The shape spans y 30 to 70, so a point 5 below it picks up more shadow than a point 5 above
    // it.
    EXPECT_GT(alphaAt(image, 50, 75), alphaAt(image, 50, 25));  // moved down by y = 8
    EXPECT_GT(alphaAt(image, 50, 50), 0);
    // Even under the shape, the shadow's alpha stays within its 0.22 opacity, with 2 levels
    // allowed for rounding.
    EXPECT_LT(alphaAt(image, 50, 50), 255 * 0.22 + 2);
    EXPECT_EQ(alphaAt(image, 2, 2), 0);
    QImage none = canvas(20, 20);
    {
        QPainter painter(&none);
        paintShadow(painter, QRectF(5, 5, 10, 10), 2, Shadow::none(), ColorContext{});
    }
    EXPECT_EQ(alphaAt(none, 10, 10), 0);
}

TEST(Painting, ColoursClampOnlyWhenResolved) {
    // Colour keeps the out-of-range and NaN components as given. Only toQColor clamps them: 2
    // becomes 1, while -1 and NaN both become 0.
    Color bright = Color::rgb(2, -1, std::nan(""), 0.5);
    EXPECT_EQ(bright.red(), 2);
    EXPECT_EQ(toQColor(bright, {}), QColor::fromRgbF(1, 0, 0, 0.5));
    ColorContext blurred{platform::ColorScheme::dark, {}};
    blurred.blursBehind = true;
    // Where the window blurs behind, an ultra-thin material in the dark scheme resolves to a
    // translucent colour with alpha 0.35.
    EXPECT_EQ(toQColor(ShapeStyle(Material::ultraThin), blurred).alphaF(), QColor::fromRgbF(0, 0, 0, 0.35).alphaF());
    QFont label = toQFont(TypographyScale::standard().monospacedLabelFont());
    EXPECT_EQ(label.weight(), QFont::Medium);
}

TEST(Painting, MaterialsArePaintedOpaqueInTheSchemesColourWhereNothingBlurs) {
    // A settings window over a busy backdrop: without a blur nothing of the backdrop may show.
    for (platform::ColorScheme scheme : {platform::ColorScheme::light, platform::ColorScheme::dark}) {
        SCOPED_TRACE(scheme == platform::ColorScheme::dark ? "dark" : "light");
        for (Material material : {Material::ultraThin, Material::thin, Material::regular, Material::thick}) {
            // The backdrop is pure red, so any see-through material would make red differ from
            // green.
            QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
            image.fill(QColor(255, 0, 0));
            {
                QPainter painter(&image);
                painter.fillRect(image.rect(), toQColor(ShapeStyle(material), ColorContext{scheme, {}}));
            }
            const QColor pixel = image.pixelColor(5, 5);
            EXPECT_EQ(pixel.alpha(), 255);
            EXPECT_EQ(pixel.red(), pixel.green());  // nothing of the red backdrop
            if (scheme == platform::ColorScheme::dark) {
                EXPECT_LT(pixel.red(), 40);
            } else {
                EXPECT_GT(pixel.red(), 230);
            }
        }
    }
}

// Names with no mapping give no theme icon name, and painting them returns false and leaves the
// canvas identical to a fresh one. The drawing half is skipped when no icon theme supplies the
// checkmark.
TEST(SymbolRegistry, UnknownNamesDrawNothingAndKnownOnesDrawTheirIcon) {
    const SymbolRegistry& symbols = SymbolRegistry::shared();
    EXPECT_EQ(symbols.themeIconName("no.such.symbol"), std::nullopt);
    EXPECT_EQ(symbols.themeIconName("../../etc/passwd"), std::nullopt);
    QImage image = canvas(32, 32);
    {
        QPainter painter(&image);
        EXPECT_FALSE(symbols.paint(painter, QRectF(0, 0, 32, 32), "no.such.symbol", Qt::red));
    }
    EXPECT_EQ(image, canvas(32, 32));

    if (symbols.icon("checkmark").isNull()) GTEST_SKIP() << "no icon theme installed";
    {
        QPainter painter(&image);
        EXPECT_TRUE(symbols.paint(painter, QRectF(0, 0, 32, 32), "checkmark", Qt::red));
    }
    bool anyRed = false;
    for (int y = 0; y < 32 && !anyRed; ++y) {
        // Stops at the first pixel that is both painted and has red in it, which shows the icon
        // was tinted with the requested colour.
        for (int x = 0; x < 32 && !anyRed; ++x) anyRed = qAlpha(image.pixel(x, y)) > 0 && qRed(image.pixel(x, y)) > 0;
    }
    EXPECT_TRUE(anyRed);
}

TEST(RenderToPng, SavesThemedCardsForReview) {
    platform::SimulatedSystemAppearance appearance;
    appearance.setColorScheme(platform::ColorScheme::dark);
    QWidget root;
    // The appearance object is a local, so the root must not outlive it.
    installSystemAppearance(&root, appearance);
    root.setAutoFillBackground(true);
    root.setPalette(QPalette(QColor(30, 30, 34)));
    EnvScope::on(&root).append(writes::appTheme(AppTheme::comfortable()));
    auto* layout = new QVBoxLayout(&root);
    layout->addWidget(new Card(false));
    layout->addWidget(new Card(true));

    QString path = reviewImagePath(QStringLiteral("componentkit-cards"));
    ASSERT_TRUE(renderToPng(root, path));
    QImage saved(path);
    ASSERT_FALSE(saved.isNull());
    // The image is rendered at twice the widget's size, and the expected width is rounded up to
    // match. Two cards with a minimum height of 90 each give the root at least 180.
    EXPECT_EQ(saved.width(), int(std::ceil(root.width() * 2.0)));
    EXPECT_GE(root.height(), 180);
}
