/*
 * Resolves environment keys through an ordered list of writes, where the first entry matching a
 * key wins. A plain entry returns its stored value. A derived entry computes its value from what
 * lies beyond it: the rest of the chain after that entry, then the outside source, both reached
 * through a temporary ChainRest. then() appends an outer chain's entries after this chain's own,
 * so inner writes shadow outer ones. Chains compare equal only entry by entry, in order.
 */
#include "ComponentKit/EnvChain.h"

#include <algorithm>

namespace componentkit {

namespace {

class NoWrites final : public EnvSource {
public:
    // This source is the shared fallback with no writes: every key resolves to null.
    std::shared_ptr<const void> lookup(const void*) const override { return nullptr; }
};

// The part of a chain outside one of its writes, then what lies outside the chain.
class ChainRest final : public EnvSource {
public:
    ChainRest(const EnvChain& chain, std::size_t from, const EnvSource& outside)
        : chain_(chain), from_(from), outside_(outside) {}
    // ChainRest holds only references. It is built on the stack for a single derive call.
    std::shared_ptr<const void> lookup(const void* key) const override {
        return chain_.lookup(key, from_, outside_);
    }

private:
    const EnvChain& chain_;
    std::size_t from_;
    const EnvSource& outside_;
};

}  // namespace

const EnvSource& EnvSource::defaults() {
    static const NoWrites none;
    return none;
}

EnvChain& EnvChain::then(const EnvChain& outer) {
    entries_.insert(entries_.end(), outer.entries_.begin(), outer.entries_.end());
    return *this;
}

bool EnvChain::remove(const void* key) {
    // Removes every entry for the key, derived or plain, and reports whether there was any.
    auto removed = std::erase_if(entries_, [key](const Entry& entry) { return entry.key == key; });
    return removed > 0;
}

std::vector<std::string_view> EnvChain::keyNames() const {
    std::vector<std::string_view> names;
    names.reserve(entries_.size());
    for (const Entry& entry : entries_) names.emplace_back(entry.name);
    return names;
}

std::shared_ptr<const void> EnvChain::lookup(const void* key, std::size_t from, const EnvSource& outside) const {
    for (std::size_t i = from; i < entries_.size(); ++i) {
        const Entry& entry = entries_[i];
        if (entry.key != key) continue;
        // Starting past i means a derivation reads the value beneath it rather than itself. For
        // example, in [derived k, k = 3], looking up k derives from 3.
        if (entry.derivation) return entry.derive(entry.derivation, ChainRest(*this, i + 1, outside));
        return entry.value;
    }
    return outside.lookup(key);
}

bool EnvChain::sameWrite(const Entry& a, const Entry& b) {
    // Derived writes match on key and derivation pointer alone; plain writes compare their values
    // with a's equality function.
    if (a.key != b.key || a.derivation != b.derivation) return false;
    if (a.derivation) return true;
    return a.equal(a.value.get(), b.value.get());
}

bool operator==(const EnvChain& a, const EnvChain& b) {
    // The two-range form makes chains of different lengths unequal, and order matters.
    return std::equal(a.entries_.begin(), a.entries_.end(), b.entries_.begin(), b.entries_.end(),
                      EnvChain::sameWrite);
}

}  // namespace componentkit
