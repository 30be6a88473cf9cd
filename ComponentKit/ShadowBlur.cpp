/*
 * Makes a soft shadow: blurredRoundedRect paints a rounded rectangle into a transparent
 * premultiplied image with room on every side, then gaussianBlur blurs it in place, running
 * boxBlurLine over every row and then every column in each of three passes.
 */
#include "ComponentKit/ShadowBlur.h"

#include "ComponentKit/Painting.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace componentkit {

namespace {

// One box-blur pass of `box` pixels (odd) over a line of premultiplied pixels, `stride` apart.
void boxBlurLine(std::uint32_t* line, int count, int stride, int box, std::vector<std::uint32_t>& scratch) {
    scratch.resize(std::size_t(count));
    // Copied first so the running sums read unblurred pixels while results overwrite the line.
    for (int i = 0; i < count; ++i) scratch[std::size_t(i)] = line[i * stride];
    int half = box / 2;
    int sum[4] = {0, 0, 0, 0};
    auto add = [&](int index, int sign) {
        // Indices off the line add nothing, yet the sum is still divided by the full box, so edges
        // fade towards transparent.
        if (index < 0 || index >= count) return;
        std::uint32_t p = scratch[std::size_t(index)];
        for (int c = 0; c < 4; ++c) sum[c] += sign * int((p >> (8 * c)) & 0xff);
    };
    // Box 5 (half 2) primes -2 to 1; adding i + 2 before each output makes the window i - 2 to i +
    // 2.
    for (int i = -half; i < half; ++i) add(i, 1);
    for (int i = 0; i < count; ++i) {
        add(i + half, 1);
        std::uint32_t out = 0;
        for (int c = 0; c < 4; ++c) out |= std::uint32_t(std::min(sum[c] / box, 255)) << (8 * c);
        line[i * stride] = out;
        add(i - half, -1);
    }
}

// Three box passes approximate a Gaussian of deviation `sigma` pixels.
void gaussianBlur(QImage& image, double sigma) {
    // sqrt(4σ² + 1) for three passes: σ 3 gives 6.08, rounded to 6, then made odd as 7 so the
    // window centres on a pixel.
    int box = std::max(1, int(std::lround(std::sqrt(12.0 * sigma * sigma / 3.0 + 1.0))));
    if (box % 2 == 0) ++box;
    auto* pixels = reinterpret_cast<std::uint32_t*>(image.bits());
    int width = image.width();
    int height = image.height();
    int stride = int(image.bytesPerLine() / 4);
    std::vector<std::uint32_t> scratch;
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < height; ++y) boxBlurLine(pixels + y * stride, width, 1, box, scratch);
        for (int x = 0; x < width; ++x) boxBlurLine(pixels + x, height, stride, box, scratch);
    }
}

}  // namespace

BlurredShape blurredRoundedRect(const QSizeF& size, double cornerRadius, double blurRadius, const QColor& color,
                                double scale) {
    double margin = std::ceil(blurRadius * 1.5) + 1;
    QSizeF full(size.width() + 2 * margin, size.height() + 2 * margin);
    QImage image((full * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        fillRoundedRect(painter, QRectF(QPointF(margin, margin), size), cornerRadius, color);
    }
    // The deviation in device pixels: blur 8 at scale 2 gives 8.
    gaussianBlur(image, blurRadius / 2 * scale);
    return {image, margin};
}

}  // namespace componentkit
