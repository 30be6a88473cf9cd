#pragma once

// A sway compositor on wlroots' headless backend with the pixman renderer, for tests of what a
// wlroots desktop tells its clients. Header-only like the rest of the test kit. Sway refuses to
// run as root, so under root it runs as nobody, and so do the windows opened on it.

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <poll.h>
#include <spawn.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace testkit {

class HeadlessSway {
public:
    HeadlessSway() {
        std::string sway = findProgram("sway");
        if (sway.empty()) {
            why_ = "sway is not installed";
            return;
        }
        std::string pattern = (std::filesystem::temp_directory_path() / "orvane-sway-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            why_ = "no temporary folder";
            return;
        }
        runtime_ = pattern;
        if (::geteuid() == 0 && ::chown(runtime_.c_str(), kNobody, kNobody) != 0) {
            why_ = "the runtime folder cannot be given to nobody";
            return;
        }
        std::ofstream(runtime_ + "/config") << "output HEADLESS-1 resolution 1024x768\n";
        int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        ::inotify_add_watch(watch, runtime_.c_str(), IN_CREATE);
        compositor_ = spawn({sway, "-c", runtime_ + "/config"},
                            {"WLR_BACKENDS=headless", "WLR_RENDERER=pixman", "WLR_LIBINPUT_NO_DEVICES=1"});
        // The display's socket and the command socket appear once sway is up; a deadline only
        // bounds a start that failed.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (compositor_ > 0 && (display_.empty() || commands_.empty()) && std::chrono::steady_clock::now() < deadline) {
            pollfd ready{watch, POLLIN, 0};
            ::poll(&ready, 1, 200);
            char buffer[4096];
            while (::read(watch, buffer, sizeof buffer) > 0) {}
            for (const auto& entry : std::filesystem::directory_iterator(runtime_)) {
                auto name = entry.path().filename().string();
                if (name.starts_with("wayland-") && !name.ends_with(".lock")) display_ = entry.path().string();
                if (name.starts_with("sway-ipc.")) commands_ = entry.path().string();
            }
            int status = 0;
            if (::waitpid(compositor_, &status, WNOHANG) == compositor_) compositor_ = -1;
        }
        ::close(watch);
        if (display_.empty() || commands_.empty()) why_ = "sway did not start";
    }
    ~HeadlessSway() {
        for (pid_t window : windows_) stop(window);
        if (compositor_ > 0) stop(compositor_);
        std::error_code ignored;
        if (!runtime_.empty()) std::filesystem::remove_all(runtime_, ignored);
    }
    HeadlessSway(const HeadlessSway&) = delete;
    HeadlessSway& operator=(const HeadlessSway&) = delete;

    bool available() const { return why_.empty(); }
    // Why it is not available.
    const std::string& unavailable() const { return why_; }
    // The display socket's full path, which WAYLAND_DISPLAY may name.
    const std::string& display() const { return display_; }

    // A Wayland window of `program`, ended with the compositor.
    pid_t openWindow(const std::vector<std::string>& arguments) {
        pid_t window = spawn(arguments, {"QT_QPA_PLATFORM=wayland", "WAYLAND_DISPLAY=" + display_});
        if (window > 0) windows_.push_back(window);
        return window;
    }
    void closeWindow(pid_t window) {
        stop(window);
        std::erase(windows_, window);
    }
    // A sway command ("[app_id=x] focus"); true when it was carried out.
    bool command(const std::string& text) {
        pid_t child = spawn({findProgram("swaymsg"), "-q", "-s", commands_, text}, {}, false);
        int status = 0;
        return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    static constexpr uid_t kNobody = 65534;

    static std::string findProgram(const std::string& name) {
        for (const char* folder : {"/usr/bin", "/usr/local/bin", "/bin"}) {
            std::string path = std::string(folder) + "/" + name;
            if (::access(path.c_str(), X_OK) == 0) return path;
        }
        return {};
    }

    pid_t spawn(std::vector<std::string> arguments, const std::vector<std::string>& settings, bool asCompositorsUser = true) {
        if (asCompositorsUser && ::geteuid() == 0)
            arguments.insert(arguments.begin(), {findProgram("setpriv"), "--reuid=65534", "--regid=65534", "--clear-groups"});
        std::vector<std::string> environment{"XDG_RUNTIME_DIR=" + runtime_, "HOME=" + runtime_};
        for (char** variable = environ; *variable; ++variable) {
            std::string_view text(*variable);
            bool replaced = false;
            for (const char* name : {"XDG_RUNTIME_DIR=", "HOME=", "WAYLAND_DISPLAY=", "DISPLAY=", "SWAYSOCK=", "QT_QPA_PLATFORM="})
                replaced = replaced || text.starts_with(name);
            if (!replaced) environment.emplace_back(text);
        }
        environment.insert(environment.end(), settings.begin(), settings.end());
        std::vector<char*> argv, envp;
        for (auto& argument : arguments) argv.push_back(argument.data());
        for (auto& variable : environment) envp.push_back(variable.data());
        argv.push_back(nullptr);
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t child = -1;
        if (::posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) child = -1;
        posix_spawn_file_actions_destroy(&actions);
        return child;
    }

    // At once: a sway still starting forgets a SIGTERM (its loop, once it runs, clears the
    // request to end), and the test would wait for it forever.
    static void stop(pid_t child) {
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
    }

    std::string why_;
    std::string runtime_;
    std::string display_;
    std::string commands_;
    pid_t compositor_ = -1;
    std::vector<pid_t> windows_;
};

}  // namespace testkit
