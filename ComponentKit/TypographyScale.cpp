/*
 * Derives new typography scales from an existing one. with() copies the scale and swaps in only
 * the sizes given, and scaled() multiplies each size and passes the results through with().
 * Weights ride along in the copy untouched.
 */
#include "ComponentKit/TypographyScale.h"

#include "ComponentKit/SpacingScale.h"

namespace componentkit {

TypographyScale TypographyScale::with(const Changes& c) const {
    TypographyScale copy = *this;
    copy.displaySize = c.displaySize.value_or(displaySize);
    copy.titleSize = c.titleSize.value_or(titleSize);
    copy.headlineSize = c.headlineSize.value_or(headlineSize);
    copy.bodySize = c.bodySize.value_or(bodySize);
    copy.labelSize = c.labelSize.value_or(labelSize);
    copy.captionSize = c.captionSize.value_or(captionSize);
    copy.microSize = c.microSize.value_or(microSize);
    return copy;
}

TypographyScale TypographyScale::scaled(double f) const {
    // For example, standard().scaled(1.1) turns bodySize 13 into 14.3, which rounds to 14.5.
    auto s = [f](double v) { return roundedToHalfPoint(v * f); };
    return with({s(displaySize), s(titleSize), s(headlineSize), s(bodySize), s(labelSize), s(captionSize),
                 s(microSize)});
}

}  // namespace componentkit
