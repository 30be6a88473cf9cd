#pragma once

// A segmented control for one of four fixed periods: today, week, month, year. A click on a
// segment writes its range into the caller's binding, also when it is already chosen; what a
// period means is the caller's business.

#include "ComponentKit/Animation.h"
#include "ComponentKit/Accessibility/AccessibleControl.h"
#include "ComponentKit/Binding.h"
#include "ComponentKit/Environment.h"
#include "ComponentKit/Look.h"
#include "ComponentKit/SpacingScale.h"
#include "ComponentKit/TypographyScale.h"

#include <QWidget>

#include <array>
#include <optional>
#include <span>
#include <string_view>

namespace componentkit {

enum class TimeRange { today, week, month, year };

// The four cases in order.
std::span<const TimeRange, 4> allTimeRanges();
std::string_view rawValue(TimeRange range);
// Exactly the four raw strings, case-sensitive, untrimmed.
std::optional<TimeRange> timeRangeFromRaw(std::string_view raw);
// The segment's text, shown as it is.
std::string_view title(TimeRange range);

struct TimeRangePickerTokens {
    Color tint = Color::accent();
    double fillOpacity = 0.05;
    double borderOpacity = 0.08;
    double cornerRadius = 10;
    double borderWidth = 0.8;
    SpacingScale spacing = SpacingScale::standard();
    TypographyScale typography = TypographyScale::standard();
    Animation motionFast = Animation::easeOut(0.1);

    static TimeRangePickerTokens read(EnvReader& env);
};

struct TimeRangePickerLook {
    ShapeLook container;
    double padding = 0;  // around the segments
    double spacing = 0;  // between them
    friend bool operator==(const TimeRangePickerLook&, const TimeRangePickerLook&) = default;
};

struct TimeRangeSegmentLook {
    TextLook text;
    ShapeLook pad;
    double paddingV = 5;
    double opacity = 1;
    friend bool operator==(const TimeRangeSegmentLook&, const TimeRangeSegmentLook&) = default;
};

TimeRangePickerLook timeRangePickerLook(const TimeRangePickerTokens& tokens);
TimeRangeSegmentLook timeRangeSegmentLook(const TimeRangePickerTokens& tokens, TimeRange range, bool selected,
                                          bool pressed);

class FocusRing;

// One keyboard stop whose arrows move the choice, as in a radio group; screen readers see the
// segments as radio buttons.
class TimeRangePicker final : public QWidget, public AccessibleControl {
    Q_OBJECT

public:
    explicit TimeRangePicker(Binding<TimeRange> selection, QWidget* parent = nullptr);

    TimeRange selection() const { return selection_.get(); }
    QWidget* segment(TimeRange range) const;
    // The segment's look at rest in its present state (the drawing may be mid-animation).
    TimeRangeSegmentLook segmentLook(TimeRange range);
    TimeRangePickerLook look();

    // Moves the mark to the bound range after someone else wrote it.
    void refresh();

    QAccessible::Role accessibleRole() override { return QAccessible::Grouping; }
    QString accessibleValueText() override;
    std::vector<AccessibleItem> accessibleItems() override;
    std::optional<int> focusedAccessibleItem() override;
    void pressAccessibleItem(int index) override;
    bool exposesChildWidgets() override { return false; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class TimeRangeSegment;

    void choose(TimeRange range);

    Binding<TimeRange> selection_;
    EnvReader* env_;
    std::array<QWidget*, 4> segments_{};
    FocusRing* ring_ = nullptr;
};

}  // namespace componentkit
