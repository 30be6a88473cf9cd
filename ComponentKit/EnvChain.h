#pragma once

// The token mechanism without widgets: typed keys with constant defaults, and chains of
// scoped writes. A chain lists its writes innermost first; reading a key takes the first
// write of it, else asks what lies outside the chain, else the key's default.

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace componentkit {

// A token: a name and a constant default. Keys are told apart by address, so each token is
// one `inline constexpr EnvKey<T>` (Tokens.h).
template <typename T>
struct EnvKey {
    using Value = T;
    const char* name;
    T defaultValue;
};

// Whatever lies outside a position: the rest of a chain, then the enclosing widgets.
class EnvSource {
public:
    virtual ~EnvSource() = default;
    // The value written for `key` (an EnvKey's address), or null when nothing writes it.
    virtual std::shared_ptr<const void> lookup(const void* key) const = 0;

    template <typename T>
    T read(const EnvKey<T>& key) const {
        auto value = lookup(&key);
        return value ? *static_cast<const T*>(value.get()) : key.defaultValue;
    }

    // Nothing written: every key reads its default.
    static const EnvSource& defaults();
};

// A write whose value is computed, each time it is read, from what lies outside it.
template <typename T>
struct Derivation {
    const char* name;
    T (*compute)(const EnvSource& outside);
};

class EnvChain {
public:
    // Adds a write outside the present ones.
    template <typename T>
    EnvChain& write(const EnvKey<T>& key, T value) {
        entries_.push_back(plainEntry(key, std::move(value)));
        return *this;
    }

    template <typename T>
    EnvChain& derive(const EnvKey<T>& key, const Derivation<T>& derivation) {
        entries_.push_back(Entry{&key, key.name, nullptr, &derivation, &deriveThunk<T>, &equalThunk<T>});
        return *this;
    }

    // Adds `outer`'s writes outside this chain's.
    EnvChain& then(const EnvChain& outer);

    // Replaces the first write of `key` (keeping its place), or adds one outermost. False when
    // the chain already wrote an equal value there.
    template <typename T>
    bool assign(const EnvKey<T>& key, T value) {
        Entry entry = plainEntry(key, std::move(value));
        for (Entry& existing : entries_) {
            if (existing.key != &key) continue;
            if (sameWrite(existing, entry)) return false;
            existing = std::move(entry);
            return true;
        }
        entries_.push_back(std::move(entry));
        return true;
    }

    // Drops every write of `key`; false when there was none.
    bool remove(const void* key);

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    // Key names in chain order, innermost first.
    std::vector<std::string_view> keyNames() const;

    // The value seen at position `from` (0 is inside every write): the first write of `key` at
    // or after `from`, else `outside`'s. Null when nothing writes it.
    std::shared_ptr<const void> lookup(const void* key, std::size_t from, const EnvSource& outside) const;

    // What content inside the whole chain reads.
    template <typename T>
    T read(const EnvKey<T>& key, const EnvSource& outside = EnvSource::defaults()) const {
        auto value = lookup(&key, 0, outside);
        return value ? *static_cast<const T*>(value.get()) : key.defaultValue;
    }

    // Same writes of the same keys in the same order, with equal values or the same derivations.
    friend bool operator==(const EnvChain& a, const EnvChain& b);

private:
    struct Entry {
        const void* key;
        const char* name;
        std::shared_ptr<const void> value;  // a plain write
        const void* derivation;             // a derived write
        std::shared_ptr<const void> (*derive)(const void* derivation, const EnvSource& outside);
        bool (*equal)(const void* a, const void* b);
    };

    template <typename T>
    static Entry plainEntry(const EnvKey<T>& key, T value) {
        return Entry{&key, key.name, std::make_shared<const T>(std::move(value)), nullptr, nullptr, &equalThunk<T>};
    }

    template <typename T>
    static bool equalThunk(const void* a, const void* b) {
        return *static_cast<const T*>(a) == *static_cast<const T*>(b);
    }

    template <typename T>
    static std::shared_ptr<const void> deriveThunk(const void* derivation, const EnvSource& outside) {
        return std::make_shared<const T>(static_cast<const Derivation<T>*>(derivation)->compute(outside));
    }

    static bool sameWrite(const Entry& a, const Entry& b);

    std::vector<Entry> entries_;
};

}  // namespace componentkit
