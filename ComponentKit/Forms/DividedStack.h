#pragma once

// Caller-built children laid out along one axis with a fixed gap, centred across it. The
// stack adds nothing between or around its children: no dividers, whatever the
// `hasDividers` token says.
//
//   auto* stack = new DividedStack(Qt::Vertical, 8.0, {new QLabel("One"), new QLabel("Two")});

#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

class QBoxLayout;

namespace componentkit {

class DividedStack final : public QWidget {
    Q_OBJECT

public:
    // Takes the children. No spacing means a gap of 0 points, not a platform default.
    DividedStack(Qt::Orientation axis, std::optional<double> spacing, std::vector<QWidget*> children,
                 QWidget* parent = nullptr);

    Qt::Orientation axis() const { return axis_; }
    double gap() const { return gap_; }
    // The children still alive, in order.
    std::vector<QWidget*> items() const;

    // Lays the same children out along the other axis; they keep their state.
    void setAxis(Qt::Orientation axis);

private:
    void relayout();

    Qt::Orientation axis_;
    double gap_;
    std::vector<QPointer<QWidget>> items_;
    QBoxLayout* layout_ = nullptr;
};

}  // namespace componentkit
