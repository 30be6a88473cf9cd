/*
 * Implements the four-period segmented control. Free functions map each TimeRange to its raw and
 * display strings and turn tokens into looks. A private TimeRangeSegment button draws one period
 * and animates towards its selected and pressed states, while TimeRangePicker lays the four
 * segments out in kRanges order and holds the binding. A click, an arrow key and an accessibility
 * press all go through choose, which writes the binding and then has every segment follow.
 */
#include "ComponentKit/Forms/TimeRangePicker.h"

#include "ComponentKit/Accessibility/ControlKeys.h"
#include "ComponentKit/Accessibility/FocusRing.h"

#include "ComponentKit/Forms/FormSupport.h"
#include "ComponentKit/Painting.h"
#include "ComponentKit/Tokens.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>

namespace componentkit {

namespace {

// This is the order of the segments on screen and of the accessible items, and the order that
// indexOf, keyboard moves and accessibility indices count in.
constexpr std::array<TimeRange, 4> kRanges{TimeRange::today, TimeRange::week, TimeRange::month, TimeRange::year};

struct Names {
    std::string_view raw;
    std::string_view title;
};

Names names(TimeRange range) {
    switch (range) {
        case TimeRange::today: return {"today", "Today"};
        case TimeRange::week: return {"week", "Week"};
        case TimeRange::month: return {"month", "Month"};
        case TimeRange::year: return {"year", "Year"};
    }
    return {};
}

// A linear search over the four ranges, giving 0 for today through 3 for year.
std::size_t indexOf(TimeRange range) { return std::size_t(std::find(kRanges.begin(), kRanges.end(), range) - kRanges.begin()); }

}  // namespace

std::span<const TimeRange, 4> allTimeRanges() { return kRanges; }
std::string_view rawValue(TimeRange range) { return names(range).raw; }
std::string_view title(TimeRange range) { return names(range).title; }

std::optional<TimeRange> timeRangeFromRaw(std::string_view raw) {
    for (TimeRange range : kRanges) {
        // Compares each raw string exactly, so "Week" or " week" gives nullopt.
        if (rawValue(range) == raw) return range;
    }
    return std::nullopt;
}

TimeRangePickerTokens TimeRangePickerTokens::read(EnvReader& env) {
    return {env(env::tintColor),   env(env::fillOpacity), env(env::borderOpacity), env(env::cornerRadius),
            env(env::borderWidth), env(env::spacing),     env(env::typography),    env(env::motionFast)};
}

TimeRangePickerLook timeRangePickerLook(const TimeRangePickerTokens& tokens) {
    TimeRangePickerLook look;
    look.container.cornerRadius = boundedCornerRadius(tokens.cornerRadius, 10);
    look.container.fill = Color::primary().opacity(tokens.fillOpacity * 0.6);
    look.container.stroke = StrokeLook{Color::primary().opacity(tokens.borderOpacity), tokens.borderWidth};
    look.padding = tokens.spacing.xs;
    look.spacing = tokens.spacing.xs;
    return look;
}

TimeRangeSegmentLook timeRangeSegmentLook(const TimeRangePickerTokens& tokens, TimeRange range, bool selected,
                                          bool pressed) {
    TimeRangeSegmentLook look;
    look.text = {std::string(title(range)),
                 Font::system(tokens.typography.labelSize, selected ? FontWeight::semibold : FontWeight::regular),
                 selected ? tokens.tint : Color::primary().opacity(0.7)};
    look.pad.cornerRadius = boundedCornerRadius(tokens.cornerRadius, 8);
    // A selected pad takes the tint at three times the fill opacity (0.15 by default) with a 0.4
    // tint border. An unselected pad has a clear fill and stroke, so only the border width is the
    // same in both.
    look.pad.fill = selected ? tokens.tint.opacity(tokens.fillOpacity * 3) : Color::clear();
    look.pad.stroke = StrokeLook{selected ? tokens.tint.opacity(0.4) : Color::clear(), tokens.borderWidth};
    // Pressing only lowers opacity. paintEvent fades it in through the pressed motion.
    look.opacity = pressed ? 0.75 : 1.0;
    return look;
}

// One segment: its text on a pad that takes the tint while chosen.
class TimeRangeSegment final : public QAbstractButton {
public:
    TimeRangeSegment(TimeRangePicker* picker, TimeRange range)
        : QAbstractButton(picker),
          picker_(picker),
          range_(range),
          env_(new EnvReader(this)),
          selected_(this, picker->selection() == range ? 1 : 0),
          pressed_(this) {
        setFocusPolicy(Qt::NoFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setAccessibleName(toQString(std::string(title(range))));
        // Press and release both retarget the motions, so the dimming animates in and out. The
        // choice itself is made only on click.
        connect(this, &QAbstractButton::pressed, this, [this] { follow(); });
        connect(this, &QAbstractButton::released, this, [this] { follow(); });
        connect(this, &QAbstractButton::clicked, this, [this] { picker_->choose(range_); });
    }

    TimeRangeSegmentLook look() {
        return timeRangeSegmentLook(TimeRangePickerTokens::read(*env_), range_, picker_->selection() == range_, isDown());
    }

    // Starts the motion towards the present selection and press.
    void follow() {
        // The motion is read from the environment on each call, so a changed motionFast token
        // applies from the next press or selection change.
        const Animation motion = env_->read(env::motionFast);
        selected_.follow(picker_->selection() == range_ ? 1 : 0, motion);
        pressed_.follow(isDown() ? 1 : 0, motion);
        update();
    }

    // Every segment asks for the widest title, so that they share the width equally.
    QSize sizeHint() const override {
        const TimeRangePickerTokens tokens = TimeRangePickerTokens::read(*env_);
        double widest = 0;
        double height = 0;
        for (TimeRange range : kRanges) {
            // Each title is measured as selected, in semibold, so no segment's hint changes when
            // the choice moves. The height is the font height plus 5 above and below.
            const TimeRangeSegmentLook look = timeRangeSegmentLook(tokens, range, true, false);
            QFontMetricsF metrics(toQFont(look.text.font));
            widest = std::max(widest, metrics.horizontalAdvance(toQString(look.text.text)));
            height = std::max(height, metrics.height() + 2 * look.paddingV);
        }
        return QSize(ceilPoints(widest), ceilPoints(height));
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        const TimeRangePickerTokens tokens = TimeRangePickerTokens::read(*env_);
        const bool selected = picker_->selection() == range_;
        // Colours blend between the rest looks for unselected and selected by the animated t, but
        // the font comes from the present state. The weight therefore switches at once while the
        // colour fades.
        const TimeRangeSegmentLook off = timeRangeSegmentLook(tokens, range_, false, false);
        const TimeRangeSegmentLook on = timeRangeSegmentLook(tokens, range_, true, false);
        const TimeRangeSegmentLook current = timeRangeSegmentLook(tokens, range_, selected, isDown());
        const double t = std::clamp(selected_.value(), 0.0, 1.0);
        ColorContext colors = ColorContext::read(*env_);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const TimeRangeSegmentLook down = timeRangeSegmentLook(tokens, range_, selected, true);
        // Opacity fades from 1 towards the pressed 0.75 as pressed_ goes from 0 to 1. At 0.5 the
        // segment is drawn at 0.875.
        painter.setOpacity(mixValues(1.0, down.opacity, std::clamp(pressed_.value(), 0.0, 1.0)));
        const QRectF box(rect());
        fillRoundedRect(painter, box, on.pad.cornerRadius,
                        mixColors(toQColor(*off.pad.fill->color(), colors), toQColor(*on.pad.fill->color(), colors), t));
        strokeInside(painter, box, on.pad.cornerRadius, on.pad.stroke->width,
                     mixColors(toQColor(off.pad.stroke->color, colors), toQColor(on.pad.stroke->color, colors), t));
        painter.setFont(toQFont(current.text.font));
        painter.setPen(mixColors(toQColor(off.text.color, colors), toQColor(on.text.color, colors), t));
        painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, toQString(current.text.text));
    }

private:
    TimeRangePicker* picker_;
    TimeRange range_;
    EnvReader* env_;
    WidgetMotion selected_;
    WidgetMotion pressed_;
};

TimeRangePicker::TimeRangePicker(Binding<TimeRange> selection, QWidget* parent)
    : QWidget(parent), selection_(std::move(selection)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(this);
    for (TimeRange range : kRanges) {
        auto* segment = new TimeRangeSegment(this, range);
        segments_[indexOf(range)] = segment;
        layout->addWidget(segment, 1);
    }
    // Whenever the EnvReader invokes this lambda, it applies padding and spacing from a fresh look
    // and refreshes geometry and painting. The lines after it apply padding and spacing once for
    // the initial layout.
    env_ = new EnvReader(this, [this, layout] {
        const TimeRangePickerLook current = look();
        const int padding = layoutPoints(current.padding);
        layout->setContentsMargins(padding, padding, padding, padding);
        layout->setSpacing(layoutPoints(current.spacing));
        updateGeometry();
        update();
    });
    const TimeRangePickerLook current = look();
    const int padding = layoutPoints(current.padding);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(layoutPoints(current.spacing));
    setFocusPolicy(Qt::StrongFocus);
    ring_ = new FocusRing(this);
    // The focus ring is drawn above the segments, with the container's corner radius read again on
    // each draw.
    ring_->drawAboveChildren([this] { return look().container.cornerRadius; });
    adoptAccessibility(this);
}

QWidget* TimeRangePicker::segment(TimeRange range) const { return segments_[indexOf(range)]; }

TimeRangeSegmentLook TimeRangePicker::segmentLook(TimeRange range) {
    // Every entry of segments_ is built as a TimeRangeSegment, which is what makes this cast hold.
    return static_cast<TimeRangeSegment*>(segment(range))->look();
}

TimeRangePickerLook TimeRangePicker::look() { return timeRangePickerLook(TimeRangePickerTokens::read(*env_)); }

void TimeRangePicker::choose(TimeRange range) {
    // Written even when it is already the selection.
    selection_.set(range);
    // Every segment follows, so the old choice fades out while the new one fades in. Screen
    // readers are then told which item is checked, by its kRanges index.
    refresh();
    notifyAccessibleItemChecked(this, int(indexOf(range)));
}

void TimeRangePicker::refresh() {
    // This also runs after an outside write. Each segment retargets from the binding's present
    // value, and the change of value is announced.
    for (QWidget* segment : segments_) static_cast<TimeRangeSegment*>(segment)->follow();
    notifyAccessibleValue(this);
}

void TimeRangePicker::keyPressEvent(QKeyEvent* event) {
    // When the key yields an index, the event is consumed even if that index is the present one.
    // choose runs only on a real change, so such a key writes nothing.
    if (std::optional<std::size_t> next = movedChoice(event, indexOf(selection()), kRanges.size())) {
        if (kRanges[*next] != selection()) choose(kRanges[*next]);
        return;
    }
    QWidget::keyPressEvent(event);
}

QString TimeRangePicker::accessibleValueText() { return toQString(std::string(title(selection()))); }

std::vector<AccessibleItem> TimeRangePicker::accessibleItems() {
    std::vector<AccessibleItem> items;
    for (TimeRange range : kRanges) {
        QWidget* part = segment(range);
        items.push_back({toQString(std::string(title(range))), QAccessible::RadioButton,
                         QRectF(part->geometry()), true, range == selection()});
    }
    return items;
}

// The selected index stands in for focus, because the segments never take it.
std::optional<int> TimeRangePicker::focusedAccessibleItem() { return int(indexOf(selection())); }

void TimeRangePicker::pressAccessibleItem(int index) {
    // Indices outside 0 to 3 are ignored. A press on the present choice still writes the binding
    // through choose.
    if (index >= 0 && std::size_t(index) < kRanges.size()) choose(kRanges[std::size_t(index)]);
}

void TimeRangePicker::paintEvent(QPaintEvent*) {
    const TimeRangePickerLook current = look();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Only the container is painted here. Each segment paints its own pad and text on top of it.
    paintShape(painter, QRectF(rect()), current.container, ColorContext::read(*env_));
}

}  // namespace componentkit
