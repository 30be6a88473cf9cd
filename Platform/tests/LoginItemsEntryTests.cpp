/*
 * Plants a FIFO, a symlink to a FIFO or a directory at the path where the autostart entry would be
 * written. It then checks that HostLoginItems reports notRegistered twice, logs one message naming
 * that path, and leaves the planted object's type unchanged after registerItem.
 */
#include "Platform/LoginItems.h"
#include "Platform/Testing/TemporaryFolder.h"
#include "Platform/UnifiedLog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;
namespace fs = std::filesystem;

// Whatever sits at the autostart entry's path, reading the status ends, and an entry that is
// not a regular file is reported once and never replaced.
TEST(HostLoginItemsEntry, SomethingOtherThanAFileAtTheEntryIsLeftAloneAndNeverWaitedOn) {
    testkit::TemporaryFolder temporary;
    const fs::path root = temporary.path();
    const auto autostart = root / "autostart";
    const auto entry = autostart / "Orvane.desktop";
    const auto program = root / "orvane";
    struct Case {
        const char* what;
        std::function<void()> plant;
    };
    const Case cases[] = {
        {"FIFO", [&] { ASSERT_EQ(::mkfifo(entry.c_str(), 0644), 0); }},
        {"link to a FIFO", [&] {
             ASSERT_EQ(::mkfifo((root / "fifo").c_str(), 0644), 0);
             fs::create_symlink(root / "fifo", entry);
         }},
        {"directory", [&] { fs::create_directories(entry / "inside"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the temporary folder between cases, since every case plants at the same entry
        // path.
        for (const auto& entry : fs::directory_iterator(root)) fs::remove_all(entry.path());
        fs::create_directories(autostart);
        std::ofstream(program) << "#!/bin/sh\n";
        c.plant();
        // symlink_status does not follow links, so the link case is compared as a link, not as the
        // FIFO it points to.
        auto before = fs::symlink_status(entry).type();
        CapturingUnifiedLog log;
        HostLoginItems items(autostart.string(), program.string(), log);

        // Two status calls but only one log message may appear, so the problem is reported once,
        // not on each call.
        EXPECT_EQ(items.status(), LoginItemStatus::notRegistered);
        EXPECT_EQ(items.status(), LoginItemStatus::notRegistered);
        ASSERT_EQ(log.messages().size(), 1u);
        EXPECT_NE(log.messages()[0].find(entry.string()), std::string::npos) << log.messages()[0];

        // registerItem still returns true, yet the type check below shows the planted object was
        // not replaced.
        EXPECT_TRUE(items.registerItem());
        EXPECT_EQ(fs::symlink_status(entry).type(), before);
    }
}
