/*
 * Stacks the widgets a factory returns in a top-aligned column, with the environment's page margin
 * on the left and right and the large spacing step between them.
 */
#include "ComponentKit/Display/PageContent.h"

#include "ComponentKit/Tokens.h"

#include <QVBoxLayout>

#include <cmath>

namespace componentkit {

PageContent::PageContent(const std::function<std::vector<QWidget*>()>& content, QWidget* parent)
    : QWidget(parent), env_(this, [this] { readEnvironment(); }), layout_(new QVBoxLayout(this)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    layout_->setAlignment(Qt::AlignTop);
    if (content) children_ = content();
    for (QWidget* child : children_) {
        if (!child) continue;
        // Children that expand horizontally span the width; the rest keep their own width at the
        // left edge. Null entries are skipped here and then erased from children_.
        const bool spans = child->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag;
        layout_->addWidget(child, 0, spans ? Qt::Alignment() : Qt::AlignLeft);
    }
    std::erase(children_, nullptr);
    readEnvironment();
}

void PageContent::readEnvironment() {
    margin_ = env_(env::pageMargin);
    gap_ = env_(env::spacing).lg;
    const int margin = int(std::lround(margin_));
    layout_->setContentsMargins(margin, 0, margin, 0);
    layout_->setSpacing(int(std::lround(gap_)));
    updateGeometry();
}

}  // namespace componentkit
