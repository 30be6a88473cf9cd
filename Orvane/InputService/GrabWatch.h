#pragma once

// The kernel as the input backend uses it, with one thing noted on the way: which keyboards
// refused to be taken (another program, often another remapper, holds them), so that the
// service can say why a keyboard is not remapped.

#include "Platform/InputKernel.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace orvane::inputservice {

class GrabWatch final : public platform::InputKernel {
public:
    explicit GrabWatch(platform::InputKernel& inner) : inner_(inner) {}

    // A keyboard's last attempt to take it failed, and it has not been let go or closed since.
    bool anyGrabRefused() const {
        std::lock_guard lock(mutex_);
        return !refused_.empty();
    }

    std::vector<std::string> deviceNodes() override { return inner_.deviceNodes(); }
    OpenResult openKeyboard(const std::string& node, int& fd) override { return inner_.openKeyboard(node, fd); }
    void closeDevice(int fd) override {
        {
            std::lock_guard lock(mutex_);
            std::erase(refused_, fd);
        }
        inner_.closeDevice(fd);
    }
    int readEvents(int fd, input_event* events, int capacity) override { return inner_.readEvents(fd, events, capacity); }
    bool hasPendingInput(int fd) override { return inner_.hasPendingInput(fd); }
    // The backend's watchdog lets keyboards go from its own thread.
    bool grab(int fd, bool exclusive) override {
        bool done = inner_.grab(fd, exclusive);
        std::lock_guard lock(mutex_);
        std::erase(refused_, fd);
        if (exclusive && !done) refused_.push_back(fd);
        return done;
    }
    bool keyState(int fd, KeyBits& keys) override { return inner_.keyState(fd, keys); }
    bool createVirtualKeyboard() override { return inner_.createVirtualKeyboard(); }
    bool writeVirtual(const input_event* events, std::size_t count) override { return inner_.writeVirtual(events, count); }
    int watchDeviceDirectory() override { return inner_.watchDeviceDirectory(); }
    void readDirectoryChanges(std::vector<DirectoryChange>& changes) override { inner_.readDirectoryChanges(changes); }

private:
    platform::InputKernel& inner_;
    mutable std::mutex mutex_;
    std::vector<int> refused_;
};

}  // namespace orvane::inputservice
