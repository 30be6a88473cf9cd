#pragma once

// Plain text that wraps at word boundaries to any number of lines, with extra room between
// lines, and reports the height it needs for a width. Never rich text.

#include "ComponentKit/Font.h"

#include <QColor>
#include <QWidget>

namespace componentkit {

class WrappedText final : public QWidget {
    Q_OBJECT

public:
    explicit WrappedText(QString text = {}, QWidget* parent = nullptr);

    QString text() const { return text_; }
    void setText(QString text);
    void setTextFont(const Font& font);
    Font textFont() const { return font_; }
    void setColor(const QColor& color);
    QColor color() const { return color_; }
    // Horizontal placement of each line: leading or centred.
    void setAlignment(Qt::Alignment alignment);
    // Points added between neighbouring lines.
    void setLineSpacing(double spacing);

    // The lines the text takes at `width`.
    int lineCount(double width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // The whole text on one line.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Laid {
        int lines = 0;
        double height = 0;
    };
    Laid lay(double width, QPainter* painter) const;

    QString text_;
    Font font_;
    QColor color_ = Qt::black;
    Qt::Alignment alignment_ = Qt::AlignLeft;
    double lineSpacing_ = 0;
};

}  // namespace componentkit
