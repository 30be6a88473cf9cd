/*
 * Checks ControlSlider and its helpers. sliderValue maps a pointer position on a strip of given
 * width to a value in the range, snapped to a grid that counts from zero. sliderValueText formats
 * the label. In a drag, press and move only change the displayed value and release writes it to
 * the binding. controlSliderLook sets the track, thumb and filled part from the display style,
 * with minimum sizes and scales for hover and drag.
 */
#include "ComponentKit/Forms/ControlSlider.h"
#include "ComponentKit/Tokens.h"
#include "ControlFormsTesting.h"

#include <gtest/gtest.h>

#include <QTest>

#include <cmath>
#include <limits>

using namespace componentkit;
using componentkit::testing::FormWindow;
using componentkit::testing::WriteLog;

TEST(Slider, PointerPositionsMapOntoTheRangeAndTheZeroBasedGrid) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        double share;  // of a 200-point strip
        double lower, upper;
        std::optional<double> step;
        double expected;
    };
    // Worked: 0.625 × 200 = 125 points is 6.25 on 0...10, and 6.25 / 2.5 = 2.5 steps rounds away
    // from zero to 3, so 7.5. With step 30, share 1 gives 100 / 30 = 3.33 steps and so 3, which is
    // 90. With lower 1 and step 2, share 0 is 1, and 0.5 steps rounds up to 2. A zero, negative,
    // NaN or infinite step behaves as no step.
    const std::vector<Case> cases{
        {"halves round away from zero", 0.625, 0, 10, 2.5, 7.5},
        {"grid stops short of an off-grid upper bound", 1.0, 0, 100, 30, 90},
        {"grid point past the upper bound yields the bound", 0.99, 0, 100, 30, 90},
        {"grid from zero skips an odd lower bound", 0.0, 1, 10, 2, 2},
        {"... and near it", 0.05, 1, 10, 2, 2},
        {"no step: left of the strip is the lower bound", -0.5, 1, 10, std::nullopt, 1},
        {"no step: right of the strip is the upper bound", 1.7, 1, 10, std::nullopt, 10},
        {"no step: any value", 0.25, 0, 1, std::nullopt, 0.25},
        {"single-point range", 0.8, 5, 5, 1, 5},
        {"zero step is no step", 0.25, 0, 1, 0.0, 0.25},
        {"negative step is no step", 0.25, 0, 1, -0.5, 0.25},
        {"non-finite step is no step", 0.25, 0, 1, nan, 0.25},
        {"infinite step is no step", 0.25, 0, 1, inf, 0.25},
    };
    for (const Case& c : cases) {
        const double value = sliderValue<double>(c.share * 200, 200, c.lower, c.upper, c.step);
        EXPECT_DOUBLE_EQ(value, c.expected) << c.name;
    }
    // Every position of a 0...100 strip with step 30 stays on the grid and never passes 90.
    for (int x = -20; x <= 220; ++x) {
        const double value = sliderValue<double>(x, 200, 0, 100, 30.0);
        EXPECT_EQ(std::fmod(value, 30.0), 0.0) << x;
        EXPECT_LE(value, 90) << x;
    }
    // A NaN position gives the lower bound, and a strip of zero width gives the upper bound.
    EXPECT_EQ(sliderValue<float>(nan, 200, 0.f, 1.f, std::nullopt), 0.f);
    EXPECT_EQ(sliderValue<float>(10, 0, 0.f, 1.f, std::nullopt), 1.f);  // a strip without width
}

TEST(Slider, TheLabelUsesAFullStopAndAppendsTheUnitAfterOneBlank) {
    struct Case {
        double value;
        int precision;
        std::optional<std::string> unit;
        std::string text;
    };
    // A unit, even an empty one, is preceded by one blank. A precision of -1 prints 2.5 as "2",
    // and 1234.5678 at one place becomes "1234.6".
    for (const Case& c : {Case{0.5, 2, "ms", "0.50 ms"}, Case{3, 0, std::nullopt, "3"}, Case{3, 0, "", "3 "},
                          Case{2.5, -1, std::nullopt, "2"}, Case{1234.5678, 1, "%", "1234.6 %"},
                          Case{-0.25, 3, std::nullopt, "-0.250"}}) {
        EXPECT_EQ(sliderValueText(c.value, c.precision, c.unit), c.text);
    }
}

TEST(Slider, PressAndMoveOnlyMoveTheThumbAndReleaseWrites) {
    WriteLog<double> value;
    FormWindow window;
    value.value = 20;
    auto* slider = window.add(new ControlSlider(value.binding(), 0, 100, 10.0, "%", true, 0));
    window.root.resize(400, 100);
    window.activate();
    const QRectF strip = slider->stripRect();
    // Maps a share of the strip to a point on its vertical centre line.
    auto at = [&](double share) { return QPointF(strip.left() + share * strip.width(), strip.center().y()).toPoint(); };

    // 0.51 of the strip is 51, which snaps to 50 with step 10; 0.79 later snaps to 80.
    QTest::mousePress(slider, Qt::LeftButton, {}, at(0.51));
    EXPECT_TRUE(slider->isDragging());
    EXPECT_EQ(slider->displayValue(), 50);
    EXPECT_EQ(slider->valueText(), "50 %");
    QTest::mouseMove(slider, at(0.79));
    EXPECT_EQ(slider->displayValue(), 80);
    value.value = 5;  // an outside write during the drag is neither shown nor kept
    EXPECT_EQ(slider->displayValue(), 80);
    EXPECT_TRUE(value.writes.empty());
    // Release writes exactly once, with the value the drag ended on.
    QTest::mouseRelease(slider, Qt::LeftButton, {}, at(0.79));
    EXPECT_EQ(value.writes, (std::vector<double>{80}));
    EXPECT_FALSE(slider->isDragging());

    // A click is a press and a release at 0.3, so it writes 30 at once.
    QTest::mouseClick(slider, Qt::LeftButton, {}, at(0.3));
    EXPECT_EQ(value.writes.back(), 30);
    value.value = 60;  // between drags the bound value shows
    EXPECT_EQ(slider->displayValue(), 60);
    // Between drags the fraction follows the bound value: 60 of 0...100 is 0.6.
    EXPECT_DOUBLE_EQ(slider->fraction(), 0.6);
}

TEST(Slider, DisplayStylesSetTheSizesAndTheFilledPart) {
    struct Case {
        SliderDisplayStyle style;
        double track, thumb;
        bool filled;
    };
    // Modern and minimal share a 4-point track and an 18-point thumb, but only minimal has no
    // filled part; compact is 3 and 14. The strip is 22 points high in all three styles.
    for (const Case& c : {Case{SliderDisplayStyle::modern, 4, 18, true}, Case{SliderDisplayStyle::compact, 3, 14, true},
                          Case{SliderDisplayStyle::minimal, 4, 18, false}}) {
        ControlSliderTokens tokens;
        tokens.style = c.style;
        const ControlSliderLook look = controlSliderLook(tokens, false, false, std::nullopt);
        EXPECT_EQ(look.trackThickness, c.track);
        EXPECT_EQ(look.thumbHeight, c.thumb);
        EXPECT_EQ(look.filledColor.has_value(), c.filled);
        EXPECT_EQ(look.stripHeight, 22);
    }
    // Tokens below the minimums are raised: a track of 1 becomes 2 and a thumb of 6 becomes 10.
    ControlSliderTokens thin;
    thin.style = SliderDisplayStyle::compact;
    thin.trackHeight = 1;
    thin.thumbHeight = 6;
    EXPECT_EQ(controlSliderLook(thin, false, false, std::nullopt).trackThickness, 2);
    EXPECT_EQ(controlSliderLook(thin, false, false, std::nullopt).thumbHeight, 10);

    // Dragging stretches the thumb to 1.3 × 1.1 and adds a shadow; hovering alone stretches it to
    // 1.1 × 1.05.
    const ControlSliderLook dragging = controlSliderLook({}, true, true, std::nullopt);
    const ControlSliderLook hovering = controlSliderLook({}, false, true, std::nullopt);
    EXPECT_EQ((std::pair{dragging.thumbScaleX, dragging.thumbScaleY}), (std::pair{1.3, 1.1}));
    EXPECT_EQ((std::pair{hovering.thumbScaleX, hovering.thumbScaleY}), (std::pair{1.1, 1.05}));
    EXPECT_EQ(dragging.thumbShadow, (Shadow{Color::black(0.3), 4, 0, 1}));
    // The thumb touches the leading end at 0 and the trailing end at 1.
    EXPECT_EQ(sliderThumbCentre(0, 200, 4), 2);
    // With a 4-point thumb the centres lie half a thumb in from each end: 4 / 2 = 2 and 200 − 2 =
    // 198.
    EXPECT_EQ(sliderThumbCentre(1, 200, 4), 198);
}
