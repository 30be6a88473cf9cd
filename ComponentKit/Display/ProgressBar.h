#pragma once

// Linear progress: one continuous bar with an optional percentage above it, or a row of equal
// segments that fill one after another. The caller passes the progress; fills move with the
// environment's interactive spring.
//
//   auto* bar = new ProgressBar(0.4, /*showLabel=*/true, /*height=*/6);
//   bar->setFraction(0.8);

#include "ComponentKit/Animator.h"
#include "ComponentKit/Environment.h"
#include "ComponentKit/Look.h"
#include "ComponentKit/Tokens.h"

#include <QWidget>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace componentkit {

struct ProgressTokens {
    Color tintColor = env::tintColor.defaultValue;
    double fillOpacity = env::fillOpacity.defaultValue;
    double borderOpacity = env::borderOpacity.defaultValue;
    double borderWidth = env::borderWidth.defaultValue;
    SpacingScale spacing = env::spacing.defaultValue;
    Animation motionInteractive = env::motionInteractive.defaultValue;

    template <typename Reader>
    static ProgressTokens read(Reader& reader) {
        return {reader.read(env::tintColor),   reader.read(env::fillOpacity), reader.read(env::borderOpacity),
                reader.read(env::borderWidth), reader.read(env::spacing),     reader.read(env::motionInteractive)};
    }
    friend bool operator==(const ProgressTokens&, const ProgressTokens&) = default;
};

// Top to bottom: the label at the trailing edge (when shown), `labelGap`, then the bar: the
// track, and over it from the leading edge the fill, `fillWidth(width)` wide.
struct ProgressBarLook {
    std::optional<TextLook> label;
    double labelGap = 0;
    double height = 0;
    ShapeLook track;        // a capsule, stroked inside
    Color fillLeading;      // a gradient along the fill
    Color fillTrailing;
    double value = 0;
    double fillWidth(double width) const { return std::max(0.0, width * value); }
    friend bool operator==(const ProgressBarLook&, const ProgressBarLook&) = default;
};

ProgressBarLook progressBarLook(const ProgressTokens& tokens, double value, bool showLabel, double height);

// One segment: the track, and the fill from the leading edge over `fillFraction` of it.
struct ProgressSegmentLook {
    ShapeLook track;
    Color fill;
    double fillFraction = 0;
    friend bool operator==(const ProgressSegmentLook&, const ProgressSegmentLook&) = default;
};

inline constexpr double kSegmentCornerRadius = 4;

ProgressSegmentLook progressSegmentLook(const ProgressTokens& tokens, double fillFraction);

class ProgressBar : public QWidget {
    Q_OBJECT

public:
    ProgressBar(double fraction, bool showLabel, double height, QWidget* parent = nullptr);

    // The stored fraction: clamped, NaN is complete.
    double value() const { return value_; }
    void setFraction(double fraction);
    // The look at rest, and its value on screen now.
    ProgressBarLook targetLook() const { return progressBarLook(tokens_, value_, showLabel_, height_); }
    double presentedValue() const { return shownValue_.value(); }
    // The bar's rectangle (below the label).
    QRectF barRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void readEnvironment();

    double value_;
    bool showLabel_;
    double height_;
    EnvReader env_;
    ProgressTokens tokens_;
    Animator shownValue_;
};

class SegmentedProgressBar : public QWidget {
    Q_OBJECT

public:
    // `fraction` of `segments`.
    static SegmentedProgressBar* byFraction(double fraction, int segments, double height, QWidget* parent = nullptr);
    // `filled` of `segments`.
    static SegmentedProgressBar* byCount(int filled, int segments, double height, QWidget* parent = nullptr);

    double filledCount() const { return filledCount_; }
    int segments() const { return segments_; }
    void setFraction(double fraction, int segments);
    void setCount(int filled, int segments);

    ProgressSegmentLook targetSegmentLook(int index) const;
    double presentedFillFraction(int index) const;
    QRectF segmentRect(int index) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SegmentedProgressBar(double filledCount, int segments, double height, QWidget* parent);
    void readEnvironment();
    void setFilled(double filledCount, int segments);

    double filledCount_;
    int segments_;
    double height_;
    EnvReader env_;
    ProgressTokens tokens_;
    std::vector<std::unique_ptr<Animator>> fills_;
};

}  // namespace componentkit
