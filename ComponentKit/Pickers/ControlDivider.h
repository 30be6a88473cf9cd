#pragma once

// A hairline separator, horizontal or vertical: the primary colour at `borderOpacity`,
// `borderWidth` thick, spanning the whole length offered, with a margin on both sides across
// the line (`dividerPadding` when horizontal, the `sm` spacing step when vertical).

#include "ComponentKit/Environment.h"
#include "ComponentKit/Look.h"
#include "ComponentKit/Tokens.h"

#include <QWidget>

namespace componentkit {

struct DividerLook {
    Color color;
    double thickness = 0;
    double margin = 0;  // on each side across the line
    double extent() const { return 2 * margin + thickness; }
    friend bool operator==(const DividerLook&, const DividerLook&) = default;
};

struct DividerTokens {
    double borderOpacity = 0.08;
    double borderWidth = 0.8;
    double dividerPadding = 14;
    SpacingScale spacing = SpacingScale::standard();

    template <typename Read>
    static DividerTokens read(Read&& read) {
        return {read(env::borderOpacity), read(env::borderWidth), read(env::dividerPadding), read(env::spacing)};
    }
};

DividerLook dividerLook(const DividerTokens& tokens, Qt::Orientation axis);

class ControlDivider final : public QWidget {
    Q_OBJECT

public:
    explicit ControlDivider(Qt::Orientation axis, QWidget* parent = nullptr);

    DividerLook look();
    Qt::Orientation axis() const { return axis_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    EnvReader env_;
    Qt::Orientation axis_;
};

}  // namespace componentkit
