/*
 * Spells each style case as its coded name; detail::caseNames collects these in AllCases order for
 * decodeStyle, so a decoded index maps back to the case of the same name.
 */
#include "ComponentKit/StyleEnums.h"

namespace componentkit {

std::string_view caseName(SectionLayout value) {
    switch (value) {
        case SectionLayout::stacked: return "stacked";
        case SectionLayout::bordered: return "bordered";
    }
    // Reached only for a value outside the declared cases, such as a cast integer, and yields an
    // empty name.
    return {};
}

std::string_view caseName(ComposeStyle value) {
    switch (value) {
        case ComposeStyle::regular: return "regular";
        // inline is a C++ keyword, hence the enumerator's name; the coded name stays "inline".
        case ComposeStyle::inlineStyle: return "inline";
    }
    return {};
}

std::string_view caseName(SliderDisplayStyle value) {
    switch (value) {
        case SliderDisplayStyle::modern: return "modern";
        // These compact and minimal names belong to SliderDisplayStyle alone; ComponentPreset
        // spells its own minimal in its own overload.
        case SliderDisplayStyle::compact: return "compact";
        case SliderDisplayStyle::minimal: return "minimal";
    }
    return {};
}

std::string_view caseName(PickerDisplayStyle value) {
    switch (value) {
        case PickerDisplayStyle::segmented: return "segmented";
        case PickerDisplayStyle::menu: return "menu";
    }
    return {};
}

std::string_view caseName(ControlDisplaySize value) {
    switch (value) {
        // Names match the enumerators, so encodeStyle followed by decodeStyle returns the same
        // case.
        case ControlDisplaySize::automatic: return "automatic";
        case ControlDisplaySize::large: return "large";
        case ControlDisplaySize::regular: return "regular";
        case ControlDisplaySize::small: return "small";
        case ControlDisplaySize::mini: return "mini";
    }
    return {};
}

std::string_view caseName(ComponentPreset value) {
    switch (value) {
        // ComponentPreset is outside CodedStyle, so encodeStyle and decodeStyle do not accept it.
        case ComponentPreset::settings: return "settings";
        case ComponentPreset::card: return "card";
        case ComponentPreset::sidebar: return "sidebar";
        case ComponentPreset::minimal: return "minimal";
        case ComponentPreset::glass: return "glass";
        case ComponentPreset::hud: return "hud";
        case ComponentPreset::dense: return "dense";
    }
    return {};
}

std::string_view caseName(StepperDisplayStyle value) {
    switch (value) {
        case StepperDisplayStyle::buttons: return "buttons";
        case StepperDisplayStyle::dragTrack: return "dragTrack";
    }
    return {};
}

std::string_view caseName(ComponentPersonality value) {
    switch (value) {
        case ComponentPersonality::rounded: return "rounded";
        case ComponentPersonality::sharp: return "sharp";
        case ComponentPersonality::pill: return "pill";
    }
    return {};
}

}  // namespace componentkit
