#pragma once

// Round progress: a faint full ring and over it a tinted arc from the top, clockwise, with any
// widget in the middle. The strokes straddle the circle of `size`, so they reach half a line
// width beyond it; the widget keeps that much room round the circle so nothing is cut off.
//
//   auto* ring = new CircularProgressRing(0.25, 40, 6, new QLabel("25%"));

#include "ComponentKit/Animator.h"
#include "ComponentKit/Environment.h"
#include "ComponentKit/Tokens.h"

#include <QWidget>

namespace componentkit {

struct RingTokens {
    Color tintColor = env::tintColor.defaultValue;
    double fillOpacity = env::fillOpacity.defaultValue;
    Animation motionInteractive = env::motionInteractive.defaultValue;

    template <typename Reader>
    static RingTokens read(Reader& reader) {
        return {reader.read(env::tintColor), reader.read(env::fillOpacity), reader.read(env::motionInteractive)};
    }
    friend bool operator==(const RingTokens&, const RingTokens&) = default;
};

// Both strokes have round caps and are centred on the circle. The arc starts at 12 o'clock and
// sweeps clockwise through `value` of the turn.
struct RingLook {
    double diameter = 0;
    double lineWidth = 0;
    Color trackColor;
    Color arcColor;
    double value = 0;
    friend bool operator==(const RingLook&, const RingLook&) = default;
};

RingLook ringLook(const RingTokens& tokens, double value, double size, double lineWidth);

class CircularProgressRing : public QWidget {
    Q_OBJECT

public:
    // The ring takes `center` (which may be null: an empty middle), built once by the caller.
    CircularProgressRing(double fraction, double size, double lineWidth, QWidget* center = nullptr,
                         QWidget* parent = nullptr);

    double value() const { return value_; }
    void setFraction(double fraction);
    RingLook targetLook() const { return ringLook(tokens_, value_, size_, lineWidth_); }
    double presentedValue() const { return shownValue_.value(); }
    QWidget* centerContent() const { return center_; }
    // The size x size square the circle is drawn on.
    QRectF circleFrame() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void readEnvironment();

    double value_;
    double size_;
    double lineWidth_;
    QWidget* center_;
    EnvReader env_;
    RingTokens tokens_;
    Animator shownValue_;
};

}  // namespace componentkit
