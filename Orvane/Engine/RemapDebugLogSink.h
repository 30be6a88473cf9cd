#pragma once

// The engine's debug log file. It receives every key the user types, so it is private: a
// 0700 folder and a 0600 file, both this user's, neither reached through a symbolic link, the
// file with no second name; a line that would go anywhere else is dropped. Lines are appended
// on a worker thread of its own, first in, first out; the keyboard path never waits for the
// disk. The file is made by the first line, so with debug logging off there is none.

#include "Platform/Clock.h"
#include "Platform/ProcessEnvironment.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>

namespace orvane {

class RemapDebugLogSink {
public:
    static constexpr std::uint64_t kMaxBytes = 2'000'000;

    // Where the file lives: $XDG_STATE_HOME/Orvane/remap-debug.log, else
    // ~/.local/state/Orvane/remap-debug.log; when that folder cannot be made private, a private
    // folder of this user under the temporary directory; when neither works, an empty path and
    // every line is dropped. Makes the folder, not the file.
    static std::string chooseFilePath(const platform::ProcessEnvironment& environment, uid_t user);

    // Chooses the file.
    RemapDebugLogSink(const platform::ProcessEnvironment& environment, const platform::Clock& clock);
    // No file: every line goes to `forward` on the writer's thread (the input service hands
    // them to the user's own app, which keeps the private file). `description` stands in for
    // the file's path.
    RemapDebugLogSink(std::function<void(std::string)> forward, std::string description);
    // Writes what is queued, then stops the worker (started by the first write).
    ~RemapDebugLogSink();
    RemapDebugLogSink(const RemapDebugLogSink&) = delete;
    RemapDebugLogSink& operator=(const RemapDebugLogSink&) = delete;

    // The process's sink over the real environment and clock, made on first use.
    static RemapDebugLogSink& shared();

    // Queues one line and returns at once. The time stamp is taken when the line is written.
    void write(std::string message);
    // Returns once every line queued before the call is in the file.
    void drain();

    const std::string& filePath() const { return filePath_; }

private:
    void run();
    void append(const std::string& message);

    const platform::Clock& clock_;
    std::function<void(std::string)> forward_;
    const uid_t user_;
    const std::string filePath_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::string> queue_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace orvane
