#pragma once

// The running operating system's version, and whether its desktop draws glass surfaces itself.
// The Linux host reports the kernel release (uname), which says nothing of the desktop: no
// Linux desktop has that glass, so the host never claims it, whatever the release.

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
    virtual bool hasPlatformGlass() const = 0;
};

class HostSystemVersion final : public SystemVersion {
public:
    HostSystemVersion();
    OperatingSystemVersion current() const override { return version_; }
    bool hasPlatformGlass() const override { return false; }

private:
    OperatingSystemVersion version_;
};

class SimulatedSystemVersion final : public SystemVersion {
public:
    explicit SimulatedSystemVersion(OperatingSystemVersion version = {}, bool platformGlass = false)
        : version_(version), platformGlass_(platformGlass) {}
    OperatingSystemVersion current() const override { return version_; }
    bool hasPlatformGlass() const override { return platformGlass_; }
    void setVersion(OperatingSystemVersion version) { version_ = version; }
    void setPlatformGlass(bool platformGlass) { platformGlass_ = platformGlass; }

private:
    OperatingSystemVersion version_;
    bool platformGlass_;
};

}  // namespace platform
