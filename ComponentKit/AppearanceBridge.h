#pragma once

// Carries the system's appearance into a widget tree: writes `colorScheme`, `reduceMotion`
// and `accentColor` at `root` and writes them again whenever the appearance changes, so
// systemSemanticPalette(), motionAccessible() and colour resolution below follow it. Reduced
// motion also switches off the frame clock that `root` animates on. The
// application calls it once per scene root with a QtSystemAppearance; tests pass a
// SimulatedSystemAppearance. The appearance must outlive `root`.

#include "Platform/SystemAppearance.h"

class QWidget;

namespace componentkit {

void installSystemAppearance(QWidget* root, platform::SystemAppearance& appearance);

}  // namespace componentkit
