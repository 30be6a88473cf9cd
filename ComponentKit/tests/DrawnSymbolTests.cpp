/*
 * Checks the drawn symbols by painting each one through SymbolRegistry::shared() into a
 * transparent 96-pixel square and sampling the alpha channel. Points are given in the unit square
 * and truncated to pixels. inked() needs alpha above 200 and clear() needs alpha below 40, so
 * antialiased edge pixels pass neither test. The tests cover reference ink and empty points for
 * each glyph, the orientation of the hand, centring inside a wide rectangle, the fill colour, icon
 * creation, and nullopt for an unknown name.
 */
#include "ComponentKit/DrawnSymbols.h"
#include "ComponentKit/SymbolRegistry.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <string>
#include <vector>

using namespace componentkit;

namespace {

// This side length is used by every render and point lookup in this file.
constexpr int kSide = 96;

// The symbol as the registry paints it, black on transparent, in a square of kSide.
QImage render(std::string_view symbol) {
    // With premultiplied ARGB and a transparent fill, qAlpha reads straight off as paint coverage.
    QImage image(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // A failed paint is reported here, but the blank image is still returned and checked.
    EXPECT_TRUE(SymbolRegistry::shared().paint(painter, QRectF(0, 0, kSide, kSide), symbol, Qt::black));
    return image;
}

bool inked(const QImage& image, QPointF unit) {
    // Coordinates are truncated, so 0.5 maps to pixel 48 and 0.95 maps to 91.
    return qAlpha(image.pixel(int(unit.x() * kSide), int(unit.y() * kSide))) > 200;
}
bool clear(const QImage& image, QPointF unit) {
    return qAlpha(image.pixel(int(unit.x() * kSide), int(unit.y() * kSide))) < 40;
}

// The area's bounds are inclusive, and any pixel over half opaque counts as ink.
int inkIn(const QImage& image, QRect area) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) count += qAlpha(image.pixel(x, y)) > 128;
    }
    return count;
}

}  // namespace

// The reference of each glyph, point by point in the unit square: where its strokes and fills
// lie, and where its shape must leave a hole or a gap.
TEST(DrawnSymbols, EachGlyphMatchesItsReferenceShape) {
    struct Case {
        const char* symbol;
        std::vector<QPointF> ink;
        std::vector<QPointF> empty;
    };
    // For the filled glyphs, the empty point at (0.04, 0.04) or (0.96, 0.96) shows that the fill
    // stays inside the circle and leaves the square's corner bare.
    const Case cases[] = {
        {"chevron.up.chevron.down", {{0.5, 0.21}, {0.5, 0.79}, {0.32, 0.38}, {0.32, 0.62}},
         {{0.5, 0.5}, {0.5, 0.05}, {0.5, 0.95}, {0.5, 0.32}}},
        {"info.circle", {{0.5, 0.3}, {0.5, 0.6}, {0.94, 0.5}, {0.06, 0.5}}, {{0.3, 0.5}, {0.7, 0.5}, {0.5, 0.38}}},
        {"info.circle.fill", {{0.3, 0.5}, {0.7, 0.5}, {0.5, 0.15}}, {{0.5, 0.6}, {0.5, 0.3}, {0.04, 0.04}}},
        {"checkmark.circle.fill", {{0.5, 0.2}, {0.5, 0.85}, {0.2, 0.5}}, {{0.44, 0.65}, {0.3, 0.53}, {0.7, 0.37}, {0.04, 0.04}}},
        {"xmark.circle.fill", {{0.5, 0.2}, {0.2, 0.5}, {0.5, 0.8}}, {{0.5, 0.5}, {0.36, 0.36}, {0.64, 0.64}, {0.96, 0.96}}},
        {"arrow.down.circle.fill", {{0.3, 0.3}, {0.7, 0.3}, {0.5, 0.15}}, {{0.5, 0.4}, {0.5, 0.69}, {0.36, 0.56}}},
        {"capslock", {{0.5, 0.15}, {0.5, 0.83}, {0.34, 0.6}, {0.66, 0.6}}, {{0.5, 0.45}, {0.5, 0.73}, {0.5, 0.95}}},
        {"accessibility", {{0.5, 0.27}, {0.3, 0.4}, {0.7, 0.4}, {0.5, 0.5}, {0.5, 0.06}}, {{0.35, 0.55}, {0.5, 0.15}, {0.5, 0.75}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol);
        const QImage image = render(c.symbol);
        for (QPointF at : c.ink) EXPECT_TRUE(inked(image, at)) << "ink at " << at.x() << "," << at.y();
        for (QPointF at : c.empty) EXPECT_TRUE(clear(image, at)) << "nothing at " << at.x() << "," << at.y();
    }
}

TEST(DrawnSymbols, ThePointingHandIsAnOutlinePointingUpAndLeft) {
    const QImage image = render("hand.point.up.left");
    // half is 48, so the two rects are the top-left and top-right quadrants.
    const int half = kSide / 2;
    EXPECT_GT(inkIn(image, QRect(0, 0, half, half)), inkIn(image, QRect(half, 0, half, half)))
        << "the finger reaches into the top left";
    EXPECT_TRUE(clear(image, {0.6, 0.72})) << "the palm is an outline, not a blot";
    // 96 × 96 / 20 is 460 in integer division, which is the minimum number of ink pixels for the
    // whole glyph.
    EXPECT_GT(inkIn(image, image.rect()), kSide * kSide / 20);
}

TEST(DrawnSymbols, GlyphsAreCentredTakeTheColourAndScale) {
    for (std::string_view symbol : drawnSymbolNames()) {
        SCOPED_TRACE(std::string(symbol));
        // In a wide rectangle the glyph sits in the centred square.
        QImage wide(3 * kSide, kSide, QImage::Format_ARGB32_Premultiplied);
        wide.fill(Qt::transparent);
        {
            // The painter is scoped so that it finishes painting before any pixels are read.
            QPainter painter(&wide);
            ASSERT_TRUE(SymbolRegistry::shared().paint(painter, QRectF(wide.rect()), symbol, QColor(255, 0, 0)));
        }
        EXPECT_EQ(inkIn(wide, QRect(0, 0, kSide, kSide)), 0);
        EXPECT_EQ(inkIn(wide, QRect(2 * kSide, 0, kSide, kSide)), 0);
        EXPECT_GT(inkIn(wide, QRect(kSide, 0, kSide, kSide)), 0);
        for (int y = 0; y < kSide; ++y) {
            for (int x = kSide; x < 2 * kSide; ++x) {
                const QRgb pixel = wide.pixel(x, y);
                // Only fully opaque pixels are compared. Edge pixels blend into transparency, and
                // at alpha 255 the premultiplied value equals plain red.
                if (qAlpha(pixel) == 255) { ASSERT_EQ(QColor(pixel), QColor(255, 0, 0)); }
            }
        }
        EXPECT_FALSE(SymbolRegistry::shared().icon(symbol).isNull()) << "menus get it as an icon too";
    }
    // drawnSymbolPath returns nullopt for a name it has no glyph for.
    EXPECT_EQ(drawnSymbolPath("no.such.symbol", QRectF(0, 0, 10, 10)), std::nullopt);
}
