/*
 * Maps each density to its ready spacing and typography scales. Both functions switch over the
 * same three cases, so a density always yields a matching pair.
 */
#include "ComponentKit/DensityScale.h"

namespace componentkit {

SpacingScale spacingOf(DensityScale density) {
    switch (density) {
        case DensityScale::compact: return SpacingScale::compact();
        case DensityScale::standard: return SpacingScale::standard();
        case DensityScale::relaxed: return SpacingScale::relaxed();
    }
    // Reached only for a value outside the three enumerators, such as one cast from an integer. It
    // then falls back to the standard scale.
    return SpacingScale::standard();
}

TypographyScale typographyOf(DensityScale density) {
    switch (density) {
        case DensityScale::compact: return TypographyScale::compact();
        case DensityScale::standard: return TypographyScale::standard();
        case DensityScale::relaxed: return TypographyScale::relaxed();
    }
    return TypographyScale::standard();
}

}  // namespace componentkit
