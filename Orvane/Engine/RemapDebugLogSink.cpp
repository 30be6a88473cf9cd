#include "Orvane/Engine/RemapDebugLogSink.h"

#include "Platform/Date.h"

#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <vector>

namespace orvane {

namespace {

constexpr const char* kFileName = "/remap-debug.log";
constexpr int kOpenFlags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

bool isAbsolute(const std::optional<std::string>& path) { return path && !path->empty() && (*path)[0] == '/'; }

std::optional<std::string> homeFolder(const platform::ProcessEnvironment& environment, uid_t user) {
    auto home = environment.get("HOME");
    if (isAbsolute(home)) return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return std::string(found->pw_dir);
    return std::nullopt;
}

// Creates each missing folder of `path` with mode 0700.
void makeFolders(const std::string& path) {
    for (std::size_t slash = path.find('/', 1); ; slash = path.find('/', slash + 1)) {
        auto part = path.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return;
        if (slash == std::string::npos) break;
    }
}

// The log's folder will do only as a real folder of this user that no one else can enter: a
// link, or a folder of someone else's, could hand every typed key to another user. One of
// ours that is open to others is closed first.
bool isPrivateFolder(int fd, uid_t user) {
    struct stat info{};
    if (fstat(fd, &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != user) return false;
    return (info.st_mode & 0077) == 0 || fchmod(fd, 0700) == 0;
}

// The folder at `path`, opened without following a link, when it is private; else -1.
int openPrivateFolder(const std::string& path, uid_t user) {
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    if (isPrivateFolder(fd, user)) return fd;
    ::close(fd);
    return -1;
}

bool makePrivateFolder(const std::string& path, uid_t user) {
    makeFolders(path);
    int fd = openPrivateFolder(path, user);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

// Likewise the file: a regular file of this user with no other name, readable by no one else.
bool isPrivateFile(int fd, uid_t user) {
    struct stat info{};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != user || info.st_nlink != 1) return false;
    return (info.st_mode & 0777) == 0600 || fchmod(fd, 0600) == 0;
}

void writeAll(int fd, const std::string& text) {
    std::size_t written = 0;
    while (written < text.size()) {
        auto count = ::write(fd, text.data() + written, text.size() - written);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return;
        written += std::size_t(count);
    }
}

}  // namespace

std::string RemapDebugLogSink::chooseFilePath(const platform::ProcessEnvironment& environment, uid_t user) {
    std::optional<std::string> stateHome = environment.get("XDG_STATE_HOME");
    if (!isAbsolute(stateHome)) {
        auto home = homeFolder(environment, user);
        stateHome = home ? std::optional(*home + "/.local/state") : std::nullopt;
    }
    if (stateHome) {
        auto folder = *stateHome + "/Orvane";
        if (makePrivateFolder(folder, user)) return folder + kFileName;
    }

    auto temporary = environment.get("TMPDIR");
    auto folder = (isAbsolute(temporary) ? *temporary : std::string("/tmp")) + "/orvane-" + std::to_string(user);
    if (makePrivateFolder(folder, user)) return folder + kFileName;
    return {};
}

RemapDebugLogSink::RemapDebugLogSink(const platform::ProcessEnvironment& environment, const platform::Clock& clock)
    : clock_(clock), user_(getuid()), filePath_(chooseFilePath(environment, user_)) {}

RemapDebugLogSink::~RemapDebugLogSink() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

RemapDebugLogSink& RemapDebugLogSink::shared() {
    static RemapDebugLogSink sink(platform::HostProcessEnvironment::shared(), platform::SystemClock::shared());
    return sink;
}

RemapDebugLogSink::RemapDebugLogSink(std::function<void(std::string)> forward, std::string description)
    : clock_(platform::SystemClock::shared()), forward_(std::move(forward)), user_(getuid()),
      filePath_(std::move(description)) {}

void RemapDebugLogSink::write(std::string message) {
    if (forward_) {
        forward_(std::move(message));
        return;
    }
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(message));
        // The worker starts with the first line: with debug logging off there is none.
        if (!worker_.joinable()) worker_ = std::thread([this] { run(); });
    }
    wake_.notify_one();
}

void RemapDebugLogSink::drain() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

void RemapDebugLogSink::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return !queue_.empty() || stopping_; });
        if (queue_.empty()) return;  // stopping, and everything is written
        auto message = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
        lock.unlock();
        append(message);
        lock.lock();
        busy_ = false;
        if (queue_.empty()) idle_.notify_all();
    }
}

void RemapDebugLogSink::append(const std::string& message) {
    if (filePath_.empty()) return;
    // Checked again at every line, through the folder's own descriptor: the folder or the file
    // may have been swapped since. Whatever fails the checks, the line is dropped.
    auto slash = filePath_.rfind('/');
    int folder = openPrivateFolder(filePath_.substr(0, slash), user_);
    if (folder < 0) return;
    int fd = ::openat(folder, filePath_.c_str() + slash + 1, kOpenFlags | O_APPEND, 0600);
    ::close(folder);
    if (fd < 0) return;
    struct stat info{};
    if (!isPrivateFile(fd, user_) || fstat(fd, &info) != 0) {
        ::close(fd);
        return;
    }
    // The size check comes before the line: the file may pass the limit by one line.
    if (std::uint64_t(info.st_size) > kMaxBytes) {
        if (ftruncate(fd, 0) != 0) {
            // Left as it is; the line is still appended.
        }
    }
    auto stamp = platform::iso8601String(platform::Date{clock_.wallNanos()});
    writeAll(fd, "[" + stamp + "] " + message + "\n");
    ::close(fd);
}

}  // namespace orvane
