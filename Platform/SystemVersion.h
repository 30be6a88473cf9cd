#pragma once

// The running operating system's version, for the few looks that differ by system release.
// The Linux host reports the kernel release (uname), so a release-gated look picks the branch
// meant for systems older than the gate.

#include <string_view>

namespace platform {

struct OperatingSystemVersion {
    int major = 0;
    int minor = 0;
    int patch = 0;
    friend auto operator<=>(const OperatingSystemVersion&, const OperatingSystemVersion&) = default;
};

// "6.1.0-18-amd64" gives 6.1.0; missing or unreadable parts count as 0.
OperatingSystemVersion parseVersion(std::string_view text);

class SystemVersion {
public:
    virtual ~SystemVersion() = default;
    virtual OperatingSystemVersion current() const = 0;
    bool isAtLeast(const OperatingSystemVersion& version) const { return current() >= version; }
};

class HostSystemVersion final : public SystemVersion {
public:
    HostSystemVersion();
    OperatingSystemVersion current() const override { return version_; }

private:
    OperatingSystemVersion version_;
};

class SimulatedSystemVersion final : public SystemVersion {
public:
    explicit SimulatedSystemVersion(OperatingSystemVersion version = {}) : version_(version) {}
    OperatingSystemVersion current() const override { return version_; }
    void setVersion(OperatingSystemVersion version) { version_ = version; }

private:
    OperatingSystemVersion version_;
};

}  // namespace platform
