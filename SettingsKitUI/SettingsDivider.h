#pragma once

// The hairline between the rows of a settings group: a line of the border width in the
// primary colour at the border opacity, inset by the horizontal padding on both sides, with
// the divider padding above and below. Everything comes from the tokens around it.

#include "ComponentKit/Color.h"
#include "ComponentKit/Environment.h"

#include <QWidget>

namespace settingskitui {

struct SettingsDividerLook {
    componentkit::Color color;
    double thickness = 0;
    double insetH = 0;  // left and right
    double insetV = 0;  // above and below
    double height() const { return thickness + 2 * insetV; }
    friend bool operator==(const SettingsDividerLook&, const SettingsDividerLook&) = default;
};

SettingsDividerLook settingsDividerLook(double borderOpacity, double borderWidth, double horizontalPadding,
                                        double dividerPadding);

class SettingsDivider final : public QWidget {
    Q_OBJECT

public:
    explicit SettingsDivider(QWidget* parent = nullptr);

    SettingsDividerLook look();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    componentkit::EnvReader* env_;
};

}  // namespace settingskitui
