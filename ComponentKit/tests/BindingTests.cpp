/*
 * Checks Binding as a getter/setter pair, a stored value, a member projection and a constant.
 */
#include "ComponentKit/Binding.h"

#include <gtest/gtest.h>

#include <vector>

using componentkit::Binding;

namespace {
struct Range {
    int low = 0;
    int high = 0;
};
}  // namespace

// Set forwards every value, even one equal to the current value, so the setter sees 1, 1, 2.
TEST(Binding, DeliversEveryWriteIncludingEqualValues) {
    int value = 1;
    std::vector<int> writes;
    Binding<int> binding([&value] { return value; },
                         [&](const int& v) {
                             writes.push_back(v);
                             value = v;
                         });
    binding.set(1);
    binding.set(1);
    binding.set(2);
    EXPECT_EQ(writes, (std::vector<int>{1, 1, 2}));
    EXPECT_EQ(binding.get(), 2);
}

// Copies of a stored binding share one value, and a member binding writes the whole Range back
// with only high changed. A constant binding ignores set.
TEST(Binding, AMemberBindingWritesTheWholeValueBack) {
    Binding<Range> range = Binding<Range>::stored({1, 5});
    Binding<Range> copy = range;
    Binding<int> high = range.member(&Range::high);
    high.set(9);
    EXPECT_EQ(copy.get().high, 9);
    EXPECT_EQ(copy.get().low, 1);

    Binding<int> fixed = Binding<int>::constant(3);
    fixed.set(4);
    EXPECT_EQ(fixed.get(), 3);
}
