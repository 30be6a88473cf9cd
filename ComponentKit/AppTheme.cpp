/*
 * Builds a theme's environment chain: its five scale and palette writes, followed by the writes of
 * its component preset.
 */
#include "ComponentKit/AppTheme.h"

#include "ComponentKit/TokenWrites.h"
#include "ComponentKit/Tokens.h"

namespace componentkit {

EnvChain writes::appTheme(const AppTheme& theme) {
    return EnvChain()
        .write(env::spacing, theme.spacing)
        .write(env::typography, theme.typography)
        .write(env::semanticPalette, theme.palette)
        .write(env::motionScale, theme.motion)
        .write(env::shadowScale, theme.shadows)
        .then(componentPreset(theme.preset));
}

}  // namespace componentkit
