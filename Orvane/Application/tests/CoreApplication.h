#pragma once

// The one QCoreApplication of the application tests that need Qt's event loop, made on first use.

#include <QCoreApplication>

namespace orvane::testing {

inline QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

}  // namespace orvane::testing
