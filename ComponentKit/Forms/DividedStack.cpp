/*
 * Builds a box layout along the stack's axis over the children taken at construction. It tracks
 * them through guarded pointers, so a child deleted elsewhere drops out of items() and out of the
 * next layout. Changing the axis throws the layout away and builds a new one over the same
 * children.
 */
#include "ComponentKit/Forms/DividedStack.h"

#include "ComponentKit/Forms/FormSupport.h"

#include <QBoxLayout>

namespace componentkit {

DividedStack::DividedStack(Qt::Orientation axis, std::optional<double> spacing, std::vector<QWidget*> children,
                           QWidget* parent)
    : QWidget(parent), axis_(axis), gap_(spacing.value_or(0)) {
    for (QWidget* child : children) {
        // Null entries are skipped, so they never reach items_.
        if (!child) continue;
        child->setParent(this);
        items_.emplace_back(child);
    }
    relayout();
}

std::vector<QWidget*> DividedStack::items() const {
    std::vector<QWidget*> alive;
    for (const QPointer<QWidget>& item : items_) {
        if (item) alive.push_back(item);
    }
    return alive;
}

void DividedStack::setAxis(Qt::Orientation axis) {
    if (axis == axis_) return;
    axis_ = axis;
    relayout();
}

void DividedStack::relayout() {
    // Deleting a layout leaves its widgets alone, because they stay children of this widget. The
    // old layout must go before the new one is installed, since a widget holds only one layout. On
    // the first call layout_ is null and the delete does nothing.
    delete layout_;
    layout_ = new QBoxLayout(axis_ == Qt::Vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(layoutPoints(gap_));
    const Qt::Alignment across = axis_ == Qt::Vertical ? Qt::AlignHCenter : Qt::AlignVCenter;
    for (QWidget* child : items()) layout_->addWidget(child, 0, across);
    updateGeometry();
}

}  // namespace componentkit
