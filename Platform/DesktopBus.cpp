/*
 * Ties an sd-bus connection to the main loop. open and openSystem connect and set the call
 * timeout, and the constructor watches the bus socket. serve drains every pending message, flushes
 * output and re-arms a loop timer for the bus's next deadline. A count of nested serves lets
 * afterServing hold tasks back until the outermost serve ends.
 */
#include "Platform/DesktopBus.h"

#include <systemd/sd-bus.h>

#include <time.h>

#include <cstdint>

namespace platform {

namespace {

// A desktop that does not answer within this is treated as absent: nothing of ours waits longer.
constexpr std::uint64_t kCallTimeoutMicroseconds = 2'000'000;

}  // namespace

// A given address gets a private connection that still acts as a bus client, so it says Hello and
// gets a unique name; each step runs only if the one before it succeeded.
std::unique_ptr<DesktopBus> DesktopBus::open(MainLoop& loop, const std::string& address) {
    sd_bus* bus = nullptr;
    int result;
    if (address.empty()) {
        result = sd_bus_open_user(&bus);
    } else {
        result = sd_bus_new(&bus);
        if (result >= 0) result = sd_bus_set_address(bus, address.c_str());
        if (result >= 0) result = sd_bus_set_bus_client(bus, 1);
        if (result >= 0) result = sd_bus_start(bus);
    }
    // A connection half made by sd_bus_new is released here, so a failed start leaks nothing.
    if (result < 0) {
        if (bus) sd_bus_unref(bus);
        return nullptr;
    }
    sd_bus_set_method_call_timeout(bus, kCallTimeoutMicroseconds);
    return std::unique_ptr<DesktopBus>(new DesktopBus(loop, bus));
}

std::unique_ptr<DesktopBus> DesktopBus::openSystem(MainLoop& loop) {
    sd_bus* bus = nullptr;
    if (sd_bus_open_system(&bus) < 0) {
        if (bus) sd_bus_unref(bus);
        return nullptr;
    }
    sd_bus_set_method_call_timeout(bus, kCallTimeoutMicroseconds);
    return std::unique_ptr<DesktopBus>(new DesktopBus(loop, bus));
}

DesktopBus::DesktopBus(MainLoop& loop, sd_bus* bus) : loop_(loop), bus_(bus) {
    watch_ = loop_.watchReadable(sd_bus_get_fd(bus_), [this] { serve(); });
}

// The watch and the timer are cancelled first, so neither can call serve on a connection that is
// about to be freed; outgoing messages are flushed before closing.
DesktopBus::~DesktopBus() {
    loop_.cancel(watch_);
    loop_.cancel(timeout_);
    sd_bus_flush_close_unref(bus_);
}

std::string DesktopBus::uniqueName() const {
    const char* name = nullptr;
    return sd_bus_get_unique_name(bus_, &name) >= 0 && name ? name : "";
}

std::optional<std::string> DesktopBus::ownerOf(const std::string& name) const {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    std::optional<std::string> owner;
    const char* unique = nullptr;
    if (sd_bus_call_method(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                           "GetNameOwner", &error, &reply, "s", name.c_str()) >= 0 &&
        sd_bus_message_read(reply, "s", &unique) >= 0 && unique)
        owner = unique;
    sd_bus_message_unref(reply);
    sd_bus_error_free(&error);
    return owner;
}

void DesktopBus::serve() {
    int result;
    // A callback run by sd_bus_process may itself call serve; serving_ counts these nested serves
    // so only the outermost one runs the deferred tasks.
    ++serving_;
    while ((result = sd_bus_process(bus_, nullptr)) > 0) {}
    --serving_;
    if (result < 0) {
        // The bus went away: its socket would stay readable and wake the loop for nothing.
        loop_.cancel(watch_);
        watch_ = {};
    } else {
        sd_bus_flush(bus_);
        armTimeout();
    }
    if (serving_ > 0) return;
    // A task that calls serve can add to the list; taking the list out first gives each round its
    // own vector, and the loop repeats until nothing is left.
    while (!afterServing_.empty()) {
        auto tasks = std::move(afterServing_);
        afterServing_.clear();
        for (auto& task : tasks) task();
    }
}

void DesktopBus::afterServing(std::function<void()> task) {
    if (serving_ > 0)
        afterServing_.push_back(std::move(task));
    else
        task();
}

void DesktopBus::armTimeout() {
    loop_.cancel(timeout_);
    timeout_ = {};
    std::uint64_t when = 0;
    // A failed query or UINT64_MAX, meaning no call is waiting, leaves no timer set.
    if (sd_bus_get_timeout(bus_, &when) < 0 || when == UINT64_MAX) return;
    // sd-bus counts in CLOCK_MONOTONIC microseconds.
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    std::uint64_t nowMicros = std::uint64_t(now.tv_sec) * 1'000'000 + std::uint64_t(now.tv_nsec) / 1'000;
    // Example: a deadline at 5,000,000 µs with the clock at 4,200,000 µs waits 800,000 µs; a
    // deadline already passed waits zero.
    auto delay = std::chrono::microseconds(when > nowMicros ? when - nowMicros : 0);
    timeout_ = loop_.postAfter(delay, [this] {
        timeout_ = {};
        serve();
    });
}

}  // namespace platform
