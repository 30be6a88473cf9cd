/*
 * Returns the running executable's path when orvane-build-tree is a regular file in its folder;
 * otherwise, including a path with no slash or a filesystem error, returns empty.
 */
#include "Orvane/App/BuildTree.h"

#include "Platform/LoginItems.h"

#include <filesystem>

namespace orvane {

std::string buildTreeProgram() {
    auto running = platform::HostLoginItems::currentExecutablePath();
    auto slash = running.rfind('/');
    if (slash == std::string::npos) return {};
    std::error_code error;
    return std::filesystem::is_regular_file(running.substr(0, slash) + "/orvane-build-tree", error) ? running
                                                                                                    : std::string();
}

}  // namespace orvane
