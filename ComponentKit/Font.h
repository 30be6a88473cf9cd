#pragma once

// A font as a value: the system face (or its monospaced design) at a size in points and a
// weight. Turned into a QFont only when painting (Painting.h).

namespace componentkit {

enum class FontWeight { ultraLight, thin, light, regular, medium, semibold, bold, heavy, black };

enum class FontDesign { standard, monospaced };

struct Font {
    double size = 13;
    FontWeight weight = FontWeight::regular;
    FontDesign design = FontDesign::standard;

    static constexpr Font system(double size, FontWeight weight, FontDesign design = FontDesign::standard) {
        return Font{size, weight, design};
    }

    friend constexpr bool operator==(const Font&, const Font&) = default;
};

}  // namespace componentkit
