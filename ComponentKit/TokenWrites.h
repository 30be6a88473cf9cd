#pragma once

// Ready-made chains of token writes, one per view modifier of the design system. Apply one to
// a widget with EnvScope::on(widget).append(writes::density(...)), or let a BranchHost
// (BranchHost.h) hold it. They live in `writes` so that they never hide the token keys of
// `env` (env::spacing is a key, writes::spacing a chain).

#include "ComponentKit/DensityScale.h"
#include "ComponentKit/EnvChain.h"
#include "ComponentKit/MotionScale.h"
#include "ComponentKit/SemanticPalette.h"
#include "ComponentKit/Shadow.h"
#include "ComponentKit/StyleEnums.h"

namespace componentkit::writes {

EnvChain spacing(const SpacingScale& scale);
EnvChain typography(const TypographyScale& scale);
// The density's spacing, then its typography.
EnvChain density(DensityScale density);
EnvChain semanticPalette(const SemanticPalette& palette);
EnvChain motionScale(const MotionScale& scale);
EnvChain shadowScale(const ShadowScale& scale);

// `motionScale` becomes MotionScale::reduced() while the system asks for reduced motion, and
// passes the outer scale through otherwise.
EnvChain motionAccessible();
// `semanticPalette` follows the system's colour scheme: dark for dark, light otherwise.
EnvChain systemSemanticPalette();

// The preset's writes, innermost first; every token it does not name passes through.
EnvChain componentPreset(ComponentPreset preset);
// The two corner radii, then the personality itself.
EnvChain componentPersonality(ComponentPersonality personality);

}  // namespace componentkit::writes
