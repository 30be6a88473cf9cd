#pragma once

// A private X server for one test: Xvfb on the first free display from :90, ready when it
// says so on a pipe (no waiting by the clock), killed when the object goes.

#include <memory>
#include <string>

namespace platform::testsupport {

class XvfbServer {
public:
    // nullptr, with the reason in `whyNot`, when Xvfb is not installed or no display starts.
    static std::unique_ptr<XvfbServer> start(std::string& whyNot);
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // ":93"
    const std::string& displayName() const { return name_; }

private:
    XvfbServer(int pid, std::string name) : pid_(pid), name_(std::move(name)) {}
    int pid_;
    std::string name_;
};

}  // namespace platform::testsupport
