#pragma once

// A two-way connection to a value someone else owns: a getter and a setter. Every write is
// delivered, equal values included.

#include <functional>
#include <memory>
#include <utility>

namespace componentkit {

template <typename T>
class Binding {
public:
    Binding(std::function<T()> get, std::function<void(const T&)> set) : get_(std::move(get)), set_(std::move(set)) {}

    // A binding to a value it keeps itself, shared by its copies.
    static Binding stored(T initial) {
        auto box = std::make_shared<T>(std::move(initial));
        return Binding([box] { return *box; }, [box](const T& value) { *box = value; });
    }
    // Reads `value`; writes go nowhere.
    static Binding constant(T value) {
        return Binding([value] { return value; }, [](const T&) {});
    }

    T get() const { return get_(); }
    void set(const T& value) const { set_(value); }

    // A binding to one member of the bound value: writes set that member and write the whole
    // value back.
    template <typename Member, typename Owner = T>
    Binding<Member> member(Member Owner::*field) const {
        Binding self = *this;
        return Binding<Member>([self, field] { return self.get().*field; },
                               [self, field](const Member& value) {
                                   T whole = self.get();
                                   whole.*field = value;
                                   self.set(whole);
                               });
    }

private:
    std::function<T()> get_;
    std::function<void(const T&)> set_;
};

}  // namespace componentkit
