#pragma once

// Seven text roles, each a size in points and a weight, carried by the environment value
// `typography`. The fonts are built on demand from the fields.

#include "ComponentKit/Font.h"

#include <optional>

namespace componentkit {

struct TypographyScale {
    double displaySize = 0;
    double titleSize = 0;
    double headlineSize = 0;
    double bodySize = 0;
    double labelSize = 0;
    double captionSize = 0;
    double microSize = 0;
    FontWeight displayWeight = FontWeight::semibold;
    FontWeight titleWeight = FontWeight::semibold;
    FontWeight headlineWeight = FontWeight::semibold;
    FontWeight bodyWeight = FontWeight::regular;
    FontWeight labelWeight = FontWeight::medium;
    FontWeight captionWeight = FontWeight::regular;
    FontWeight microWeight = FontWeight::medium;

    // The three ready scales share the weights above.
    static constexpr TypographyScale standard() { return {28, 17, 15, 13, 12, 11, 10}; }
    static constexpr TypographyScale compact() { return {22, 17, 13, 12, 11, 10, 9}; }
    static constexpr TypographyScale relaxed() { return {34, 24, 17, 15, 14, 13, 11}; }

    Font displayFont() const { return Font::system(displaySize, displayWeight); }
    Font titleFont() const { return Font::system(titleSize, titleWeight); }
    Font headlineFont() const { return Font::system(headlineSize, headlineWeight); }
    Font bodyFont() const { return Font::system(bodySize, bodyWeight); }
    Font labelFont() const { return Font::system(labelSize, labelWeight); }
    Font captionFont() const { return Font::system(captionSize, captionWeight); }
    Font microFont() const { return Font::system(microSize, microWeight); }
    // Medium whatever the role's weight.
    Font monospacedLabelFont() const { return Font::system(labelSize, FontWeight::medium, FontDesign::monospaced); }
    Font monospacedBodyFont() const { return Font::system(bodySize, FontWeight::medium, FontDesign::monospaced); }

    // Sizes to replace; absent ones and every weight are kept.
    struct Changes {
        std::optional<double> displaySize = {};
        std::optional<double> titleSize = {};
        std::optional<double> headlineSize = {};
        std::optional<double> bodySize = {};
        std::optional<double> labelSize = {};
        std::optional<double> captionSize = {};
        std::optional<double> microSize = {};
    };
    TypographyScale with(const Changes& changes) const;

    // Every size times `factor`, rounded to the nearest half point; weights unchanged.
    TypographyScale scaled(double factor) const;

    friend constexpr bool operator==(const TypographyScale&, const TypographyScale&) = default;
};

}  // namespace componentkit
