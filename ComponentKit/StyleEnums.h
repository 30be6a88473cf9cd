#pragma once

// The closed style enumerations of the components. Five of them have a coded JSON form: an
// object with one member named after the case whose value is an empty object, e.g.
// {"bordered":{}}.

#include "Platform/Json.h"

#include <array>
#include <string_view>

namespace componentkit {

enum class SectionLayout { stacked, bordered };
enum class ComposeStyle { regular, inlineStyle };  // spelled "inline" when coded
enum class SliderDisplayStyle { modern, compact, minimal };
enum class PickerDisplayStyle { segmented, menu };
enum class ControlDisplaySize { automatic, large, regular, small, mini };
enum class ComponentPreset { settings, card, sidebar, minimal, glass, hud, dense };
enum class StepperDisplayStyle { buttons, dragTrack };
enum class ComponentPersonality { rounded, sharp, pill };

// The case name as the system spells it ("inline" for ComposeStyle::inlineStyle).
std::string_view caseName(SectionLayout value);
std::string_view caseName(ComposeStyle value);
std::string_view caseName(SliderDisplayStyle value);
std::string_view caseName(PickerDisplayStyle value);
std::string_view caseName(ControlDisplaySize value);
std::string_view caseName(ComponentPreset value);
std::string_view caseName(StepperDisplayStyle value);
std::string_view caseName(ComponentPersonality value);

// Every case in declaration order, and the type's name for decoding errors.
template <typename E>
struct AllCases;
template <>
struct AllCases<SectionLayout> {
    static constexpr std::string_view typeName = "SectionLayout";
    static constexpr std::array values{SectionLayout::stacked, SectionLayout::bordered};
};
template <>
struct AllCases<ComposeStyle> {
    static constexpr std::string_view typeName = "ComposeStyle";
    static constexpr std::array values{ComposeStyle::regular, ComposeStyle::inlineStyle};
};
template <>
struct AllCases<SliderDisplayStyle> {
    static constexpr std::string_view typeName = "SliderDisplayStyle";
    static constexpr std::array values{SliderDisplayStyle::modern, SliderDisplayStyle::compact,
                                       SliderDisplayStyle::minimal};
};
template <>
struct AllCases<PickerDisplayStyle> {
    static constexpr std::string_view typeName = "PickerDisplayStyle";
    static constexpr std::array values{PickerDisplayStyle::segmented, PickerDisplayStyle::menu};
};
template <>
struct AllCases<ControlDisplaySize> {
    static constexpr std::string_view typeName = "ControlDisplaySize";
    static constexpr std::array values{ControlDisplaySize::automatic, ControlDisplaySize::large,
                                       ControlDisplaySize::regular, ControlDisplaySize::small,
                                       ControlDisplaySize::mini};
};
template <>
struct AllCases<ComponentPreset> {
    static constexpr std::string_view typeName = "ComponentPreset";
    static constexpr std::array values{ComponentPreset::settings, ComponentPreset::card, ComponentPreset::sidebar,
                                       ComponentPreset::minimal,  ComponentPreset::glass, ComponentPreset::hud,
                                       ComponentPreset::dense};
};
template <>
struct AllCases<StepperDisplayStyle> {
    static constexpr std::string_view typeName = "StepperDisplayStyle";
    static constexpr std::array values{StepperDisplayStyle::buttons, StepperDisplayStyle::dragTrack};
};
template <>
struct AllCases<ComponentPersonality> {
    static constexpr std::string_view typeName = "ComponentPersonality";
    static constexpr std::array values{ComponentPersonality::rounded, ComponentPersonality::sharp,
                                       ComponentPersonality::pill};
};

template <typename E>
constexpr const auto& allCases() {
    return AllCases<E>::values;
}

// The enumerations that have a coded form.
template <typename E>
concept CodedStyle = std::is_same_v<E, SectionLayout> || std::is_same_v<E, ComposeStyle> ||
                     std::is_same_v<E, SliderDisplayStyle> || std::is_same_v<E, PickerDisplayStyle> ||
                     std::is_same_v<E, ControlDisplaySize>;

namespace detail {
template <typename E>
std::array<std::string_view, AllCases<E>::values.size()> caseNames() {
    std::array<std::string_view, AllCases<E>::values.size()> names{};
    for (std::size_t i = 0; i < names.size(); ++i) names[i] = caseName(AllCases<E>::values[i]);
    return names;
}
}  // namespace detail

template <CodedStyle E>
platform::json::Json encodeStyle(E value) {
    return platform::json::writeSingleKeyCase(caseName(value));
}

// Fails with DecodingError: typeMismatch "Invalid number of keys found, expected one." when
// the object names no case or several; the reader's own errors otherwise.
template <CodedStyle E>
E decodeStyle(const platform::json::Json& value, const platform::json::Path& path = {}) {
    static const auto names = detail::caseNames<E>();
    auto found = platform::json::readSingleKeyCase(value, names, path, AllCases<E>::typeName);
    return AllCases<E>::values[found.index];
}

}  // namespace componentkit
