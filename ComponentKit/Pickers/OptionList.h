#pragma once

// The options of a picker with their selection, whatever the option type: each option's label
// and symbol, which one is selected, how to pick one, and what the current selection shows
// (also when it is not among the options).

#include "ComponentKit/Binding.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace componentkit {

struct OptionList {
    std::vector<std::string> labels;
    std::vector<std::optional<std::string>> symbols;
    bool hasSymbols = false;
    std::function<bool(std::size_t)> isSelected;
    std::function<void(std::size_t)> write;
    std::function<std::string()> selectionLabel;
    std::function<std::optional<std::string>()> selectionSymbol;

    template <typename Option>
    static OptionList make(Binding<Option> selection, std::vector<Option> options,
                           std::function<std::string(const Option&)> label,
                           std::function<std::optional<std::string>(const Option&)> symbol) {
        OptionList list;
        list.hasSymbols = bool(symbol);
        for (const Option& option : options) {
            list.labels.push_back(label(option));
            list.symbols.push_back(symbol ? symbol(option) : std::nullopt);
        }
        list.isSelected = [selection, options](std::size_t index) { return selection.get() == options[index]; };
        list.write = [selection, options](std::size_t index) { selection.set(options[index]); };
        list.selectionLabel = [selection, label] { return label(selection.get()); };
        list.selectionSymbol = [selection, symbol]() -> std::optional<std::string> {
            return symbol ? symbol(selection.get()) : std::nullopt;
        };
        return list;
    }

    // For symbols given as plain names.
    template <typename Option>
    static std::function<std::optional<std::string>(const Option&)> optionalSymbol(
        std::function<std::string(const Option&)> symbol) {
        if (!symbol) return {};
        return [symbol](const Option& option) { return std::optional<std::string>(symbol(option)); };
    }
};

}  // namespace componentkit
