#pragma once

// A small capsule that labels something in a colour: a tinted label, or a solid count badge.
// Either can lead with a dot or a tiny symbol; a dot wins when both are given. The sizes are
// the chip's own; only the opacities and the border width follow the tokens.
//
//   auto* chip = new Chip(QStringLiteral("Beta"), Color::systemOrange(), ChipStyle::label);

#include "ComponentKit/Environment.h"
#include "ComponentKit/Look.h"
#include "ComponentKit/Tokens.h"

#include <QWidget>

#include <optional>
#include <string>

namespace componentkit {

enum class ChipStyle { label, count };

struct ChipTokens {
    double fillOpacity = env::fillOpacity.defaultValue;
    double borderOpacity = env::borderOpacity.defaultValue;
    double borderWidth = env::borderWidth.defaultValue;

    template <typename Reader>
    static ChipTokens read(Reader& reader) {
        return {reader.read(env::fillOpacity), reader.read(env::borderOpacity), reader.read(env::borderWidth)};
    }
    friend bool operator==(const ChipTokens&, const ChipTokens&) = default;
};

struct ChipContent {
    std::string text;
    Color color;
    ChipStyle style = ChipStyle::label;
    std::optional<Color> dot;
    std::optional<std::string> icon;  // a symbol name
};

// Left to right: the leading item (a dot or a symbol, or nothing), `gap`, the text; inside
// the padding of a capsule filled and stroked inside its outline.
struct ChipLook {
    std::optional<Color> dot;
    double dotDiameter = 6;
    std::optional<std::string> icon;
    Font iconFont;
    Color iconColor;
    double gap = 0;  // 4 after a leading item, 0 with none
    TextLook text;
    double paddingH = 0;
    double paddingV = 0;
    ShapeLook background;  // a capsule
    friend bool operator==(const ChipLook&, const ChipLook&) = default;
};

ChipLook chipLook(const ChipTokens& tokens, const ChipContent& content);

class Chip : public QWidget {
    Q_OBJECT

public:
    Chip(QString text, Color color, ChipStyle style = ChipStyle::label, std::optional<Color> dot = std::nullopt,
         std::optional<std::string> icon = std::nullopt, QWidget* parent = nullptr);

    ChipLook look() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void readEnvironment();

    ChipContent content_;
    EnvReader env_;
    ChipTokens tokens_;
};

}  // namespace componentkit
