#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace platform {

// Where the application's few console lines go.
class StandardOutput {
public:
    virtual ~StandardOutput() = default;
    // Writes `line` followed by a newline.
    virtual void printLine(const std::string& line) = 0;
};

class HostStandardOutput final : public StandardOutput {
public:
    void printLine(const std::string& line) override;
    static HostStandardOutput& shared();
};

class CapturingStandardOutput final : public StandardOutput {
public:
    void printLine(const std::string& line) override;
    std::vector<std::string> lines() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

}  // namespace platform
