#pragma once

// Content that is built anew when its branch changes. Operations that choose among fixed
// cases (a preset, a personality, a theme's preset, a condition) give each case its own
// branch: switching to another case rebuilds the content, so state kept inside it starts
// afresh; selecting the same case again keeps the content and only updates the writes.

#include "ComponentKit/AppTheme.h"
#include "ComponentKit/EnvChain.h"
#include "ComponentKit/StyleEnums.h"

#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace componentkit {

class BranchHost final : public QWidget {
    Q_OBJECT

public:
    // Builds the content for a branch; the host takes ownership.
    using ContentFactory = std::function<QWidget*(int branch)>;

    explicit BranchHost(ContentFactory makeContent, QWidget* parent = nullptr);

    // Shows `branch` with `writes` around its content.
    void select(int branch, EnvChain writes);

    QWidget* content() const { return content_; }
    std::optional<int> branch() const { return branch_; }

private:
    ContentFactory makeContent_;
    QVBoxLayout* layout_;
    QWidget* content_ = nullptr;
    std::optional<int> branch_;
};

// One branch per case.
void selectPreset(BranchHost& host, ComponentPreset preset);
void selectPersonality(BranchHost& host, ComponentPersonality personality);
// The branch is the theme's preset: changing only scales or the palette keeps the content.
void selectTheme(BranchHost& host, const AppTheme& theme);

}  // namespace componentkit
