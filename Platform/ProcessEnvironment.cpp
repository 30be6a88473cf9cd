/*
 * Implements the two environments: the host one reads and changes the real process environment
 * under a mutex, and the simulated one keeps a map under its own mutex.
 */
#include "Platform/ProcessEnvironment.h"

#include <cstdlib>

namespace platform {

std::optional<std::string> HostProcessEnvironment::get(const std::string& name) const {
    std::lock_guard lock(mutex_);
    // The value is copied into a string while the lock is held; an unset variable gives nothing,
    // and a set but empty one gives an empty string.
    if (const char* value = std::getenv(name.c_str())) return std::string(value);
    return std::nullopt;
}

void HostProcessEnvironment::set(const std::string& name, const std::string& value) {
    // The final 1 passed to setenv replaces any existing value.
    std::lock_guard lock(mutex_);
    ::setenv(name.c_str(), value.c_str(), 1);
}

void HostProcessEnvironment::unset(const std::string& name) {
    std::lock_guard lock(mutex_);
    ::unsetenv(name.c_str());
}

HostProcessEnvironment& HostProcessEnvironment::shared() {
    static HostProcessEnvironment environment;
    return environment;
}

std::optional<std::string> SimulatedProcessEnvironment::get(const std::string& name) const {
    std::lock_guard lock(mutex_);
    if (auto it = values_.find(name); it != values_.end()) return it->second;
    return std::nullopt;
}

void SimulatedProcessEnvironment::set(const std::string& name, const std::string& value) {
    std::lock_guard lock(mutex_);
    values_[name] = value;
}

void SimulatedProcessEnvironment::unset(const std::string& name) {
    std::lock_guard lock(mutex_);
    values_.erase(name);
}

}  // namespace platform
