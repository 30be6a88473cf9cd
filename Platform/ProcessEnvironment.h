/*
 * Declares the environment interface, a host version over the real process environment and a
 * simulated one over a private map; each version guards its calls with its own mutex.
 */
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace platform {

// The process's environment variables.
class ProcessEnvironment {
public:
    virtual ~ProcessEnvironment() = default;
    virtual std::optional<std::string> get(const std::string& name) const = 0;
    virtual void set(const std::string& name, const std::string& value) = 0;
    virtual void unset(const std::string& name) = 0;
};

class HostProcessEnvironment final : public ProcessEnvironment {
public:
    std::optional<std::string> get(const std::string& name) const override;
    void set(const std::string& name, const std::string& value) override;
    void unset(const std::string& name) override;
    // One instance for the whole process, created on first use; all callers that use it share one
    // mutex.
    static HostProcessEnvironment& shared();

private:
    // Mutable so that the const get() can lock it.
    mutable std::mutex mutex_;
};

// The simulator: a private table, so tests never touch the real environment.
class SimulatedProcessEnvironment final : public ProcessEnvironment {
public:
    SimulatedProcessEnvironment() = default;
    // Starts the table with the given variables.
    explicit SimulatedProcessEnvironment(std::map<std::string, std::string> values) : values_(std::move(values)) {}
    std::optional<std::string> get(const std::string& name) const override;
    void set(const std::string& name, const std::string& value) override;
    void unset(const std::string& name) override;

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::string> values_;
};

}  // namespace platform
