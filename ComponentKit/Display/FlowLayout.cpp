/*
 * Wraps items into rows from left to right: flowMeasure and flowPlace do the arithmetic on plain
 * sizes, and FlowLayout feeds them the size hints of its visible items. Height for width and size
 * hint come from flowMeasure, and setGeometry places items with flowPlace under the same wrapping
 * rule. Empty items are skipped in both measuring and placing, so the frames line up with the
 * non-empty items in order.
 */
#include "ComponentKit/Display/FlowLayout.h"

#include <QWidget>

#include <algorithm>
#include <cmath>
#include <limits>

namespace componentkit {

FlowSize flowMeasure(const std::vector<FlowSize>& items, std::optional<double> width, double hSpacing,
                     double vSpacing) {
    // With no width the bound is infinity, so nothing ever wraps and the result is one row; that
    // infinity is also the reported width.
    const double usable = width.value_or(std::numeric_limits<double>::infinity());
    double x = 0, y = 0, rowHeight = 0;
    for (const FlowSize& item : items) {
        // x already includes the gap after the previous item, so this test counts the gap before
        // this one. x > 0 keeps an item wider than the bound on a row of its own instead of
        // leaving an empty row. Example at width 100 with gaps of 4: widths 40, 50 and 30 give x
        // 44, then 44 + 50 = 94 fits, then 98 + 30 = 128 wraps.
        if (x + item.width > usable && x > 0) {
            y += rowHeight + vSpacing;
            x = 0;
            rowHeight = 0;
        }
        x += item.width + hSpacing;
        rowHeight = std::max(rowHeight, item.height);
    }
    // The height is every finished row with its gap plus the last row; no items give 0.
    return {usable, y + rowHeight};
}

std::vector<FlowFrame> flowPlace(const std::vector<FlowSize>& items, double minX, double minY, double width,
                                 double hSpacing, double vSpacing) {
    std::vector<FlowFrame> frames;
    frames.reserve(items.size());
    double x = minX, y = minY, rowHeight = 0;
    for (const FlowSize& item : items) {
        if ((x - minX) + item.width > width && x > minX) {
            y += rowHeight + vSpacing;
            x = minX;
            rowHeight = 0;
        }
        frames.push_back({x, y, item.width, item.height});
        x += item.width + hSpacing;
        rowHeight = std::max(rowHeight, item.height);
    }
    return frames;
}

FlowLayout::FlowLayout(double hSpacing, double vSpacing, QWidget* parent)
    : QLayout(parent), hSpacing_(hSpacing), vSpacing_(vSpacing) {
    setContentsMargins(0, 0, 0, 0);
}

// The layout owns its items and deletes them here; takeAt hands an item to the caller.
FlowLayout::~FlowLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::setSpacings(double hSpacing, double vSpacing) {
    // Unchanged spacings skip invalidate and the relayout it would cause.
    if (hSpacing == hSpacing_ && vSpacing == vSpacing_) return;
    hSpacing_ = hSpacing;
    vSpacing_ = vSpacing;
    invalidate();
}

void FlowLayout::addItem(QLayoutItem* item) { items_.append(item); }

QLayoutItem* FlowLayout::itemAt(int index) const { return index >= 0 && index < items_.size() ? items_[index] : nullptr; }

QLayoutItem* FlowLayout::takeAt(int index) {
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

std::vector<FlowSize> FlowLayout::measuredItems() const {
    std::vector<FlowSize> sizes;
    sizes.reserve(items_.size());
    for (QLayoutItem* item : items_) {
        if (item->isEmpty()) continue;
        QSize hint = item->sizeHint();
        sizes.push_back({double(hint.width()), double(hint.height())});
    }
    return sizes;
}

int FlowLayout::heightForWidth(int width) const {
    QMargins m = contentsMargins();
    // Margins wider than the width clamp the inner width to 0 rather than going negative.
    double inner = std::max(0, width - m.left() - m.right());
    FlowSize size = flowMeasure(measuredItems(), inner, hSpacing_, vSpacing_);
    return int(std::ceil(size.height)) + m.top() + m.bottom();
}

QSize FlowLayout::sizeHint() const {
    std::vector<FlowSize> items = measuredItems();
    double width = 0;
    for (const FlowSize& item : items) width += item.width;
    // Example: widths 40, 50 and 30 with a gap of 4 give 120 + 2 * 4 = 128.
    if (!items.empty()) width += hSpacing_ * double(items.size() - 1);
    FlowSize size = flowMeasure(items, std::nullopt, hSpacing_, vSpacing_);
    QMargins m = contentsMargins();
    return QSize(int(std::ceil(width)) + m.left() + m.right(), int(std::ceil(size.height)) + m.top() + m.bottom());
}

QSize FlowLayout::minimumSize() const {
    double width = 0;
    for (const FlowSize& item : measuredItems()) width = std::max(width, item.width);
    QMargins m = contentsMargins();
    // The height is only the margins; the real height comes from heightForWidth.
    return QSize(int(std::ceil(width)) + m.left() + m.right(), m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    QRect inner = rect.marginsRemoved(contentsMargins());
    std::vector<FlowFrame> frames =
        flowPlace(measuredItems(), inner.x(), inner.y(), inner.width(), hSpacing_, vSpacing_);
    // next walks the frames in step with the non-empty items, which measuredItems listed in the
    // same order.
    std::size_t next = 0;
    for (QLayoutItem* item : items_) {
        if (item->isEmpty()) continue;
        const FlowFrame& f = frames[next++];
        item->setGeometry(QRect(int(std::lround(f.x)), int(std::lround(f.y)), int(std::lround(f.width)),
                                int(std::lround(f.height))));
    }
}

}  // namespace componentkit
