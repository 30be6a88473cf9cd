#pragma once

// The onboarding pages' building blocks for text and size: a plain-text block that wraps and
// keeps its natural height, a frame that caps its content's width, and symbols drawn at a
// font size.

#include "ComponentKit/Accessibility/AccessibleControl.h"
#include "ComponentKit/Color.h"
#include "ComponentKit/Environment.h"
#include "ComponentKit/Font.h"
#include "ComponentKit/Look.h"
#include "ComponentKit/Painting.h"

#include <QWidget>

#include <string_view>

class QPainter;

namespace orvane::onboarding {

// A text as it is laid out: wrapped within a width, lines `lineSpacing` points apart beyond
// the font's own line height, and aligned within the width.
struct TextBlockLook {
    componentkit::TextLook text;
    Qt::Alignment alignment = Qt::AlignLeft;
    double lineSpacing = 0;
    friend bool operator==(const TextBlockLook&, const TextBlockLook&) = default;
};

// The height `look` takes at `width`; a line break in the text always breaks the line.
double textHeight(const TextBlockLook& look, double width);
// The width of the longest line when nothing wraps.
double naturalTextWidth(const TextBlockLook& look);
void paintText(QPainter& painter, const QRectF& rect, const TextBlockLook& look, const componentkit::ColorContext& colors);

// Plain text, never rich: as wide as its layout gives it, as high as its wrapped lines. A screen
// reader reads it as a label, or, set in a title's size, as the page's heading.
inline constexpr double kHeadingTextSize = 20;
class TextBlock final : public QWidget, public componentkit::AccessibleControl {
    Q_OBJECT

public:
    TextBlock(TextBlockLook look, QWidget* parent = nullptr);

    const TextBlockLook& look() const { return look_; }
    QString text() const { return QString::fromStdString(look_.text.text); }
    bool isHeading() const { return look_.text.font.size >= kHeadingTextSize; }
    QAccessible::Role accessibleRole() override { return isHeading() ? QAccessible::Heading : QAccessible::StaticText; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TextBlockLook look_;
    componentkit::EnvReader env_{this};
};

// Holds one widget at most `maxWidth` points wide, centred. With `fillsHeight` it takes all
// the height offered and centres the content vertically too; without, it is as high as the
// content at the width it gets.
class MaxWidthFrame final : public QWidget {
    Q_OBJECT

public:
    MaxWidthFrame(QWidget* content, int maxWidth, bool fillsHeight, QWidget* parent = nullptr);

    QWidget* content() const { return content_; }
    int maxWidth() const { return maxWidth_; }

    bool hasHeightForWidth() const override { return !fillsHeight_; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    int contentHeight(int width) const;
    void place();

    QWidget* content_;
    int maxWidth_;
    bool fillsHeight_;
};

// The symbol's square for a font of `fontSize` points.
double symbolSide(double fontSize);
// Draws a system symbol sized for `fontSize`, centred in `rect`.
void paintSymbol(QPainter& painter, const QRectF& rect, std::string_view symbol, double fontSize, const QColor& color);

}  // namespace orvane::onboarding
