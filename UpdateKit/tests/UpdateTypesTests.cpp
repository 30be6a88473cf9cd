/*
 * Tests for the value types in UpdateTypes: channel raw values, manifest identity and equality,
 * download progress fractions, error comparison and conversion, and state equality. Each test
 * builds values with small local helpers and checks them against fixed expectations, including
 * edge cases such as an empty version, a negative build number, a zero total, out-of-range
 * extraction progress and NaN.
 */
#include "UpdateKit/UpdateTypes.h"

#include "Manifests.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

using namespace updatekit;

namespace {

// The total is optional, to test the no-total case.
DownloadProgress downloading(std::uint64_t done, std::optional<std::uint64_t> total) {
    return DownloadProgress{done, total, DownloadProgress::Downloading{}};
}

DownloadProgress extracting(double progress) {
    return DownloadProgress{0, std::nullopt, DownloadProgress::Extracting{progress}};
}

}  // namespace

// Parsing is case sensitive and rejects the empty string; kAllUpdateChannels lists the four
// channels in this order.
TEST(UpdateChannel, ReadsOnlyTheExactRawValue) {
    EXPECT_EQ(updateChannelFromRawValue("beta"), UpdateChannel::beta);
    EXPECT_EQ(updateChannelFromRawValue("Beta"), std::nullopt);
    EXPECT_EQ(updateChannelFromRawValue(""), std::nullopt);
    std::vector<std::string_view> names;
    for (auto channel : kAllUpdateChannels) names.push_back(rawValue(channel));
    EXPECT_EQ(names, (std::vector<std::string_view>{"stable", "beta", "alpha", "nightly"}));
}

// The build number is printed with its sign, so build -3 gives a double hyphen and an empty
// version gives "-0".
TEST(UpdateManifest, IdentityIsVersionHyphenBuild) {
    EXPECT_EQ(manifest("1.2.0", 45).id(), "1.2.0-45");
    EXPECT_EQ(manifest("", 0).id(), "-0");
    EXPECT_EQ(manifest("2.0", -3).id(), "2.0--3");
}

// Two manifests with the same identity but different release notes are not equal.
TEST(UpdateManifest, EqualityComparesEveryFieldNotOnlyTheIdentity) {
    auto a = manifest("1.0", 1);
    auto b = a;
    EXPECT_EQ(a, b);
    b.releaseNotes.plainText = "Fixes";
    EXPECT_EQ(a.id(), b.id());
    EXPECT_NE(a, b);
}

// While downloading it is done/total capped at 1, e.g. 50/200 = 0.25 and 300/200 gives 1.0; no
// total or a zero total gives 0. Extraction progress is clamped to [0, 1] but NaN passes through.
TEST(DownloadProgress, PercentCompleteIsAFractionCappedAtOne) {
    struct Case {
        DownloadProgress progress;
        double expected;
    };
    const Case cases[] = {
        {downloading(50, 200), 0.25}, {downloading(300, 200), 1.0}, {downloading(50, std::nullopt), 0.0},
        {downloading(50, 0), 0.0},    {extracting(1.5), 1.0},       {extracting(-0.2), 0.0},
        {extracting(0.4), 0.4},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(c.progress.percentComplete(), c.expected);
    EXPECT_TRUE(std::isnan(extracting(std::nan("")).percentComplete()));
}

// Progress in different phases is unequal; NaN extraction progress makes two otherwise identical
// values unequal.
TEST(DownloadProgress, EqualityTellsPhasesApartAndNaNNeverEqual) {
    auto a = downloading(10, 20);
    auto b = a;
    b.phase = DownloadProgress::Extracting{0};
    EXPECT_NE(a, b);
    EXPECT_EQ(a, downloading(10, 20));
    EXPECT_NE(extracting(std::nan("")), extracting(std::nan("")));
}

// The two SystemErrors differ only in their last field and still compare equal, while changing the
// code makes them differ; an error without an underlying one differs from one with it.
TEST(UpdateError, ComparesMessageAndUnderlyingDomainAndCodeOnly) {
    SystemError one{"NSURLErrorDomain", -1009, "Offline", {{"k", "1"}}};
    SystemError two{"NSURLErrorDomain", -1009, "Offline", {{"k", "2"}}};
    EXPECT_NE(UpdateError("x", one), UpdateError("x"));
    EXPECT_EQ(UpdateError("x", one), UpdateError("x", two));
    EXPECT_NE(UpdateError("x", one), UpdateError("y", one));
    two.code = 1;
    EXPECT_NE(UpdateError("x", one), UpdateError("x", two));
    UpdateError error("Disk full");
    EXPECT_EQ(error.localizedDescription(), "Disk full");
    EXPECT_EQ(error.failureReason(), std::nullopt);
}

// An UpdateError thrown as is comes back unchanged; any other exception keeps only its message.
TEST(UpdateError, ConversionKeepsUpdateErrorsAndDescribesOthers) {
    SystemError underlying{"D", 7, "d", {}};
    auto kept = updateErrorFrom(std::make_exception_ptr(UpdateError("mine", underlying)));
    EXPECT_EQ(kept, UpdateError("mine", underlying));
    auto described = updateErrorFrom(std::make_exception_ptr(std::runtime_error("network down")));
    EXPECT_EQ(described.message(), "network down");
    EXPECT_FALSE(described.underlyingError());
}

// completed compares the relaunch flag even when both manifests are empty, and a
// default-constructed state equals idle.
TEST(UpdateState, CompletedComparesManifestAndRelaunchFlag) {
    EXPECT_NE(UpdateState::completed(std::nullopt, true), UpdateState::completed(std::nullopt, false));
    EXPECT_EQ(UpdateState::completed(manifest("1", 1), true), UpdateState::completed(manifest("1", 1), true));
    EXPECT_NE(UpdateState::ready(manifest("1", 1)), UpdateState::installing(manifest("1", 1)));
    EXPECT_EQ(UpdateState(), UpdateState::idle());
}
