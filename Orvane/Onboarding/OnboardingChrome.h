#pragma once

// The onboarding window's own small kit: its background, the card-like panel, the step dots
// and the status chip. Each draws a Look computed from its inputs and the tokens.

#include "ComponentKit/Accessibility/AccessibleControl.h"
#include "ComponentKit/Animator.h"
#include "ComponentKit/Environment.h"
#include "ComponentKit/Look.h"
#include "ComponentKit/SpacingScale.h"
#include "ComponentKit/TypographyScale.h"

#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class QVBoxLayout;

namespace orvane::onboarding {

// Back to front, over the whole window: the system's ultra-thin material, then a dimming
// black. The window itself is opaque, so an opaque dark base stands for what lies behind it.
struct FlowBackgroundLook {
    componentkit::Color base;
    componentkit::ShapeStyle material;
    componentkit::Color dim;
    friend bool operator==(const FlowBackgroundLook&, const FlowBackgroundLook&) = default;
};
FlowBackgroundLook flowBackgroundLook();

class OnboardingFlowBackground final : public QWidget {
    Q_OBJECT

public:
    explicit OnboardingFlowBackground(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    componentkit::EnvReader env_{this};
};

// A rounded card behind its content, inset by `padding`. With `fillsWidth` it takes the whole
// width offered; without, it is only as wide as its padded content. Content sits leading.
componentkit::ShapeLook panelLook();

class OnboardingPanel final : public QWidget {
    Q_OBJECT

public:
    OnboardingPanel(QWidget* content, double padding, bool fillsWidth, QWidget* parent = nullptr);

    bool fillsWidth() const { return fillsWidth_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool fillsWidth_;
    componentkit::EnvReader env_{this};
};

// One capsule per step; the current one wide and bright. A `current` outside 0..total-1
// highlights none.
struct DotLook {
    double width = 0;
    double height = 0;
    componentkit::Color fill;
    friend bool operator==(const DotLook&, const DotLook&) = default;
};
struct ProgressDotsLook {
    double spacing = 0;
    std::vector<DotLook> dots;
    friend bool operator==(const ProgressDotsLook&, const ProgressDotsLook&) = default;
};
ProgressDotsLook progressDotsLook(int total, int current);

class OnboardingProgressDots final : public QWidget {
    Q_OBJECT

public:
    OnboardingProgressDots(int total, int current, QWidget* parent = nullptr);
    ~OnboardingProgressDots() override;

    int total() const { return total_; }
    int current() const { return current_; }
    // The old dot shrinks and dims while the new one widens and brightens.
    void setCurrent(int current);

    ProgressDotsLook targetLook() const { return progressDotsLook(total_, current_); }
    ProgressDotsLook presentedLook() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct DotMotion;
    int total_;
    int current_;
    std::vector<std::unique_ptr<DotMotion>> motion_;
    componentkit::EnvReader env_{this};
};

// A small capsule: a symbol and a text in `tint`, on a faint fill of the same colour.
struct StatusChipLook {
    componentkit::TextLook label;
    std::string systemImage;
    double symbolSize = 0;
    double iconSpacing = 0;
    double paddingH = 0;
    double paddingV = 0;
    componentkit::Color fill;
    componentkit::StrokeLook stroke;
    friend bool operator==(const StatusChipLook&, const StatusChipLook&) = default;
};
StatusChipLook statusChipLook(const componentkit::TypographyScale& typography, const componentkit::SpacingScale& spacing,
                              const std::string& text, const std::string& systemImage, componentkit::Color tint);

// Read by screen readers as static text, its words its name ("Access granted").
class OnboardingStatusChip final : public QWidget, public componentkit::AccessibleControl {
    Q_OBJECT

public:
    OnboardingStatusChip(std::string text, std::string systemImage, componentkit::Color tint, QWidget* parent = nullptr);
    QAccessible::Role accessibleRole() override { return QAccessible::StaticText; }

    StatusChipLook look() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string text_;
    std::string systemImage_;
    componentkit::Color tint_;
    mutable componentkit::EnvReader env_{this};
};

}  // namespace orvane::onboarding
