#pragma once

// Three dots that rise and fall one after another, endlessly, from the moment the indicator
// is first shown. The dots' row is 3 x 6 points plus two `spacing.xs` gaps wide and 6 high;
// the widget keeps room for the lift above and below it, so the row stays centred and the
// raised dots are never cut off.

#include "ComponentKit/Environment.h"
#include "ComponentKit/FrameClock.h"
#include "ComponentKit/Tokens.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <optional>

namespace componentkit {

struct TypingIndicatorLook {
    static constexpr int kDots = 3;
    static constexpr double kDiameter = 6;
    static constexpr double kLift = 5;          // points, upwards
    static constexpr double kHalfCycle = 0.5;   // seconds up, and as long down
    static constexpr double kStagger = 0.18;    // seconds per dot

    Color color;
    double gap = 0;
    double rowWidth() const { return kDots * kDiameter + (kDots - 1) * gap; }
    double rowHeight() const { return kDiameter; }
    friend bool operator==(const TypingIndicatorLook&, const TypingIndicatorLook&) = default;
};

TypingIndicatorLook typingIndicatorLook(Color tint, const SpacingScale& spacing);

// How far dot `index` is raised (0 to kLift) `seconds` after the wave started: each dot waits
// index x kStagger, then eases up and down in kHalfCycle each way.
double typingDotLift(int index, double seconds);

class TypingIndicator : public QWidget {
    Q_OBJECT

public:
    explicit TypingIndicator(QWidget* parent = nullptr);
    ~TypingIndicator() override;

    TypingIndicatorLook look() const { return look_; }
    bool isAnimating() const { return started_.has_value(); }
    // The lift of each dot on screen now.
    std::array<double, TypingIndicatorLook::kDots> lifts() const;
    // The dots' row, in the widget's coordinates.
    QRectF rowRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void readEnvironment();
    void requestFrames();
    void stopFrames();

    EnvReader env_;
    TypingIndicatorLook look_;
    std::optional<std::int64_t> started_;  // nanoseconds on the clock the wave runs on
    FrameClock* clock_ = nullptr;
    FrameClock::Token frames_ = 0;
};

}  // namespace componentkit
