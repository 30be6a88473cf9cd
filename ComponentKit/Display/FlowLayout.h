#pragma once

// Rows that fill from the leading edge and wrap when the next item does not fit. The
// arithmetic is plain functions (flowMeasure, flowPlace); FlowLayout is the QLayout over them,
// with height for width, that lays out any widgets.
//
//   auto* flow = new FlowLayout(4, 4, container);
//   flow->addWidget(new Chip(...));

#include <QLayout>
#include <QList>

#include <optional>
#include <vector>

namespace componentkit {

struct FlowSize {
    double width = 0;
    double height = 0;
    friend bool operator==(const FlowSize&, const FlowSize&) = default;
};

struct FlowFrame {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    friend bool operator==(const FlowFrame&, const FlowFrame&) = default;
};

// The size the items need at `width` (none means unbounded, which is one row). The reported
// width is the proposed one, infinity when there is none; the height is the rows' heights and
// the gaps between them. An item fits on a row while the row's widths and inner gaps stay
// within the width (equality fits); the first item of a row always goes on it.
FlowSize flowMeasure(const std::vector<FlowSize>& items, std::optional<double> width, double hSpacing,
                     double vSpacing);

// Top-leading corners for the items in bounds starting at (minX, minY) of `width`, by the same
// rule; items keep their own sizes and a row's items share its top edge.
std::vector<FlowFrame> flowPlace(const std::vector<FlowSize>& items, double minX, double minY, double width,
                                 double hSpacing, double vSpacing);

class FlowLayout final : public QLayout {
    Q_OBJECT

public:
    explicit FlowLayout(double hSpacing, double vSpacing, QWidget* parent = nullptr);
    ~FlowLayout() override;

    double hSpacing() const { return hSpacing_; }
    double vSpacing() const { return vSpacing_; }
    void setSpacings(double hSpacing, double vSpacing);

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(items_.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // One row: every item side by side.
    QSize sizeHint() const override;
    // The widest item, which sits alone when space runs out.
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override { return {}; }
    void setGeometry(const QRect& rect) override;

private:
    // Ideal sizes of the visible items, measured afresh.
    std::vector<FlowSize> measuredItems() const;

    QList<QLayoutItem*> items_;
    double hSpacing_;
    double vSpacing_;
};

}  // namespace componentkit
