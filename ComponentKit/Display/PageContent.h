#pragma once

// The body of a page: a left-aligned column as wide as the page minus the page margin on each
// side, its children `spacing.lg` apart, with no margin above or below. A child that expands
// horizontally spans the column; any other keeps its own width at the left.
//
//   auto* page = new PageContent([] { return std::vector<QWidget*>{header, list}; });

#include "ComponentKit/Environment.h"

#include <QWidget>

#include <functional>
#include <vector>

class QVBoxLayout;

namespace componentkit {

class PageContent : public QWidget {
    Q_OBJECT

public:
    // `content` is called once, here; the page takes the widgets it returns, in order.
    explicit PageContent(const std::function<std::vector<QWidget*>()>& content, QWidget* parent = nullptr);

    const std::vector<QWidget*>& contentWidgets() const { return children_; }
    double margin() const { return margin_; }
    double gap() const { return gap_; }

private:
    void readEnvironment();

    EnvReader env_;
    QVBoxLayout* layout_;
    std::vector<QWidget*> children_;
    double margin_ = 0;
    double gap_ = 0;
};

}  // namespace componentkit
