#pragma once

#include "ComponentKit/SpacingScale.h"
#include "ComponentKit/TypographyScale.h"

#include <array>

namespace componentkit {

// Three densities, each a matching pair of ready scales. `standard` is the system's `default`.
enum class DensityScale { compact, standard, relaxed };

inline constexpr std::array<DensityScale, 3> kAllDensities{DensityScale::compact, DensityScale::standard,
                                                           DensityScale::relaxed};

SpacingScale spacingOf(DensityScale density);
TypographyScale typographyOf(DensityScale density);

}  // namespace componentkit
