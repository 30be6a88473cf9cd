/*
 * Reads the frontmost application from the desktop over the session bus. For KWin, open writes a
 * script holding this connection's unique name, exports an Activated method and has KWin load the
 * script, which calls that method on each activation. For the GNOME Shell, open matches the
 * extension's FocusChanged and ExtensionStateChanged signals and asks for the current focus once
 * the extension is enabled. Both accept messages only from the unique name that owns the desktop's
 * well-known name and follow NameOwnerChanged to replace it. Each window goes to report, which
 * resolves it and tells the observer once the bus has handled the batch.
 */
#include "Platform/DesktopFrontmostApplication.h"

#include "Platform/X11Display.h"

#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace platform {

namespace {

void logLine(UnifiedLog& log, LogLevel level, const std::string& text) {
    log.write(std::string(kX11LogSubsystem), std::string(kX11LogCategory), level, text);
}

// A pid as a script passes it, as text: nothing but digits, else 0.
int pidFromText(const char* text) {
    // At most nine digits keeps atoi within an int: "1234" gives 1234, while "12a", "-5" and a
    // ten-digit text all give 0.
    std::string_view digits = text ? text : "";
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string_view::npos) return 0;
    return std::atoi(text);
}

bool fromConnection(sd_bus_message* message, const std::string& connection) {
    const char* sender = sd_bus_message_get_sender(message);
    // An empty connection matches no sender, so while the desktop's name has no owner, every
    // message is refused.
    return !connection.empty() && sender != nullptr && connection == sender;
}

// The new owner of `name` (empty when it went) that the bus itself announces; nothing for any
// other message.
std::optional<std::string> newOwnerOf(sd_bus_message* message, std::string_view name) {
    // Only the bus driver sends a genuine NameOwnerChanged; its arguments are the name, the old
    // owner and the new owner.
    if (!fromConnection(message, "org.freedesktop.DBus")) return std::nullopt;
    const char *changed = nullptr, *before = nullptr, *after = nullptr;
    if (sd_bus_message_read(message, "sss", &changed, &before, &after) < 0 || !changed || name != changed)
        return std::nullopt;
    return std::string(after ? after : "");
}

// The bus's own word that `name` changed hands, and no other name's: the app wakes for that one.
std::string ownerChangeMatch(std::string_view name) {
    return "type='signal',sender='org.freedesktop.DBus',path='/org/freedesktop/DBus',interface='org.freedesktop.DBus',"
           "member='NameOwnerChanged',arg0='" + std::string(name) + "'";
}

// The "state" entry of a Shell extension's a{sv} description: 1 is enabled.
std::optional<double> extensionState(sd_bus_message* message) {
    std::optional<double> state;
    // A message that is not an a{sv} array gives nothing; the result stays unset unless a state
    // entry holds a double, so {state: 1.0} gives 1.
    if (sd_bus_message_enter_container(message, 'a', "{sv}") <= 0) return state;
    while (sd_bus_message_enter_container(message, 'e', "sv") > 0) {
        const char* key = nullptr;
        if (sd_bus_message_read(message, "s", &key) < 0) break;
        double value = 0;
        if (key && std::string_view(key) == "state" && sd_bus_message_enter_container(message, 'v', "d") > 0) {
            if (sd_bus_message_read(message, "d", &value) >= 0) state = value;
            sd_bus_message_exit_container(message);
        } else if (sd_bus_message_skip(message, "v") < 0) {
            break;
        }
        sd_bus_message_exit_container(message);
    }
    sd_bus_message_exit_container(message);
    return state;
}

}  // namespace

// Static callbacks for sd-bus; each casts data back to the source object that was given when its
// method, match or signal was registered.
struct DesktopBusCallbacks {
    static int activated(sd_bus_message* message, void* data, sd_bus_error* error) {
        auto* self = static_cast<KWinFrontmostApplication*>(data);
        // A call from anything but KWin's current unique name gets an access-denied error. When no
        // window is active, the script sends empty strings and "0", which report treats as no
        // application.
        if (!fromConnection(message, self->kwin_))
            return sd_bus_error_set(error, SD_BUS_ERROR_ACCESS_DENIED, "Only KWin reports the active window");
        const char *desktopFile = nullptr, *resourceClass = nullptr, *pid = nullptr;
        int result = sd_bus_message_read(message, "sss", &desktopFile, &resourceClass, &pid);
        if (result < 0) return result;
        self->report(WindowIdentity{.className = resourceClass, .processIdentifier = pidFromText(pid),
                                    .applicationId = desktopFile});
        return sd_bus_reply_method_return(message, "");
    }

    static int focusChanged(sd_bus_message* message, void* data, sd_bus_error*) {
        auto* self = static_cast<GnomeShellFrontmostApplication*>(data);
        // Signals from any connection but the Shell's current one, or with other arguments, are
        // ignored.
        if (!fromConnection(message, self->shell_)) return 0;
        const char *application = nullptr, *windowClass = nullptr;
        std::uint32_t pid = 0;
        if (sd_bus_message_read(message, "ssu", &application, &windowClass, &pid) < 0) return 0;
        // The pid is masked to 31 bits so the int is never negative: 0xFFFFFFFF becomes
        // 0x7FFFFFFF.
        self->report(WindowIdentity{.className = windowClass, .processIdentifier = int(pid & 0x7fffffff), .applicationId = application});
        return 0;
    }

    static int stateChanged(sd_bus_message* message, void* data, sd_bus_error*) {
        auto* self = static_cast<GnomeShellFrontmostApplication*>(data);
        if (!fromConnection(message, self->shell_)) return 0;
        const char* uuid = nullptr;
        // The signal carries the extension's uuid, followed by its a{sv} description; only changes
        // to our own extension count.
        if (sd_bus_message_read(message, "s", &uuid) < 0 || !uuid || self->extension_ != uuid) return 0;
        self->setExtensionState(extensionState(message));
        return 0;
    }

    static int kwinOwnerChanged(sd_bus_message* message, void* data, sd_bus_error*) {
        auto* self = static_cast<KWinFrontmostApplication*>(data);
        auto owner = newOwnerOf(message, "org.kde.KWin");
        if (!owner) return 0;
        // KWin restarted (Plasma restarts one that crashed) or went: the new one has no script
        // of ours, and what the old one said is void.
        self->kwin_ = *owner;
        self->report({});
        // A retry scheduled for the old KWin is cancelled. A new owner gets the script again
        // through loadWhenReady, which retries.
        self->bus_.loop().cancel(self->retry_);
        self->retry_ = {};
        if (!self->kwin_.empty()) self->loadWhenReady(0);
        return 0;
    }

    static int ownerChanged(sd_bus_message* message, void* data, sd_bus_error*) {
        auto* self = static_cast<GnomeShellFrontmostApplication*>(data);
        auto owner = newOwnerOf(message, "org.gnome.Shell");
        if (!owner) return 0;
        // The Shell restarted (or went): what it said before is void.
        self->shell_ = *owner;
        // Reading the state first lets setExtensionState ask for the focus when the extension
        // turns enabled; askCurrent then reports the focus, or no window when the Shell is gone.
        self->readExtensionState();
        self->askCurrent();
        return 0;
    }
};

void ReportedFrontmostApplication::report(WindowIdentity window) {
    // A window with no id, no class and no pid is no window: nothing is resolved, and the
    // application becomes unknown.
    bool none = window.applicationId.empty() && window.className.empty() && window.processIdentifier == 0;
    application_ = none ? std::nullopt : resolve_(window);
    window_ = std::move(window);
    // notifying_ folds every report made during one serve into a single call of the observer,
    // which sees only the last window; the weak pointer to alive_ stops a task that outlives this
    // object from touching it.
    if (notifying_) return;
    notifying_ = true;
    bus_.afterServing([this, alive = std::weak_ptr<bool>(alive_)] {
        if (alive.expired()) return;
        notifying_ = false;
        if (observer_) observer_();
    });
}

// ---- KWin ----

std::string KWinFrontmostApplication::script(const std::string& uniqueName) {
    // Plasma 5's script engine is ES5: var, not const. Plasma 6 renamed clients to windows.
    return "// Tells Orvane which window is active, so that its per-application rules follow it.\n"
           "(function () {\n"
           "    var service = \"" + uniqueName + "\";\n"
           "    function report(window) {\n"
           "        callDBus(service, \"" + kFrontmostObjectPath + "\", \"" + kFrontmostInterface + "\", \"Activated\",\n"
           "                 window ? String(window.desktopFileName || \"\") : \"\",\n"
           "                 window ? String(window.resourceClass || \"\") : \"\",\n"
           "                 window ? String(window.pid || 0) : \"0\");\n"
           "    }\n"
           "    // The active window's application can change under it: its desktop file or class.\n"
           "    var watched = null;\n"
           "    function again() { report(watched); }\n"
           "    function each(window, verb) {\n"
           "        [\"desktopFileNameChanged\", \"windowClassChanged\"].forEach(function (name) {\n"
           "            if (window && window[name]) { try { window[name][verb](again); } catch (e) {} }\n"
           "        });\n"
           "    }\n"
           "    function follow(window) {\n"
           "        each(watched, \"disconnect\");\n"
           "        watched = window;\n"
           "        each(watched, \"connect\");\n"
           "        report(window);\n"
           "    }\n"
           "    if (workspace.windowActivated !== undefined) {\n"
           "        workspace.windowActivated.connect(follow);\n"
           "        follow(workspace.activeWindow);\n"
           "    } else {\n"
           "        workspace.clientActivated.connect(follow);\n"
           "        follow(workspace.activeClient);\n"
           "    }\n"
           "})();\n";
}

// Returns null when KWin holds no name, the unique name is unusable, the object cannot be
// exported, the script cannot be written, or KWin does not run the script.
std::unique_ptr<KWinFrontmostApplication> KWinFrontmostApplication::open(DesktopBus& bus, const std::string& scriptFolder,
                                                                         ResolveWindow resolve, UnifiedLog& log) {
    auto kwin = bus.ownerOf("org.kde.KWin");
    if (!kwin) {
        logLine(log, LogLevel::error, "KWin is not on the session bus: the frontmost application is unknown");
        return nullptr;
    }
    // A bus name holds only these; anything else would change what the script does.
    auto unique = bus.uniqueName();
    if (unique.empty() || unique.find_first_not_of(":.0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_-") !=
                              std::string::npos)
        return nullptr;
    std::unique_ptr<KWinFrontmostApplication> source(new KWinFrontmostApplication(bus, std::move(resolve)));
    source->kwin_ = *kwin;
    // The vtable is static because sd-bus keeps a pointer to it for as long as the object stays
    // registered.
    static const sd_bus_vtable vtable[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("Activated", "sss", "", &DesktopBusCallbacks::activated, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_VTABLE_END,
    };
    if (sd_bus_add_object_vtable(bus.handle(), &source->object_, kFrontmostObjectPath, kFrontmostInterface, vtable,
                                 source.get()) < 0)
        return nullptr;
    // The process id in the file name keeps two running instances from sharing one script file.
    // Every early return after this point destroys source, whose destructor unloads the script and
    // deletes the file.
    source->scriptPath_ = scriptFolder + "/orvane-kwin-frontmost-" + std::to_string(::getpid()) + ".js";
    {
        std::ofstream file(source->scriptPath_, std::ios::trunc);
        file << script(unique);
        if (!file) return nullptr;
    }
    std::filesystem::permissions(source->scriptPath_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // log_ is set before load because load writes to it on failure.
    source->log_ = &log;
    if (!source->load()) return nullptr;
    // A KWin that takes the name later (a restart) is given the script again.
    sd_bus_add_match(bus.handle(), &source->ownerMatch_, ownerChangeMatch("org.kde.KWin").c_str(),
                     &DesktopBusCallbacks::kwinOwnerChanged, source.get());
    // Serving once sends what open queued and handles anything that arrived during its blocking
    // calls.
    bus.serve();
    return source;
}

void KWinFrontmostApplication::loadWhenReady(int attempt) {
    // Eight attempts, numbered 0 to 7. load stays quiet on every attempt except the last, so at
    // most one failure line is logged. Seven waits lie between the attempts, the longest 100 << 6
    // = 6,400 ms.
    constexpr int kAttempts = 8;
    const bool last = attempt + 1 >= kAttempts;
    if (load(!last) || last) return;
    // 100 ms, doubling: about 13 s in all.
    retry_ = bus_.loop().postAfter(std::chrono::milliseconds(100 << attempt), [this, attempt] {
        retry_ = {};
        if (!kwin_.empty()) loadWhenReady(attempt + 1);
    });
}

bool KWinFrontmostApplication::load(bool quiet) {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    // One left by an earlier run that did not end cleanly would call a connection long gone.
    sd_bus_call_method(bus_.handle(), "org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting", "unloadScript", nullptr,
                       nullptr, "s", kPluginName);
    // id stays -1 when loadScript gives no reply. A negative id from KWin also counts as not
    // loaded, and the script is started only after it has loaded.
    int id = -1;
    bool loaded = sd_bus_call_method(bus_.handle(), "org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting", "loadScript",
                                     &error, &reply, "ss", scriptPath_.c_str(), kPluginName) >= 0 &&
                  sd_bus_message_read(reply, "i", &id) >= 0 && id >= 0;
    sd_bus_message_unref(reply);
    if (loaded)
        loaded = sd_bus_call_method(bus_.handle(), "org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting", "start",
                                    &error, nullptr, "") >= 0;
    // The text comes from whichever call failed; a reply that read no id leaves it empty, which
    // reads as no answer.
    if (!loaded && !quiet)
        logLine(*log_, LogLevel::error,
                std::string("KWin did not run Orvane's script (") + (error.message ? error.message : "no answer") +
                    "): the frontmost application is unknown");
    sd_bus_error_free(&error);
    return loaded;
}

KWinFrontmostApplication::KWinFrontmostApplication(DesktopBus& bus, ResolveWindow resolve)
    : ReportedFrontmostApplication(bus, std::move(resolve)) {}

KWinFrontmostApplication::~KWinFrontmostApplication() {
    // A pending retry is cancelled first, so none fires into a destroyed object; the script is
    // unloaded and its file removed only if a path was ever chosen.
    bus_.loop().cancel(retry_);
    if (!scriptPath_.empty()) {
        sd_bus_call_method(bus_.handle(), "org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting", "unloadScript",
                           nullptr, nullptr, "s", kPluginName);
        std::error_code ignored;
        std::filesystem::remove(scriptPath_, ignored);
    }
    sd_bus_slot_unref(ownerMatch_);
    sd_bus_slot_unref(object_);
}

// ---- GNOME Shell ----

std::unique_ptr<GnomeShellFrontmostApplication> GnomeShellFrontmostApplication::open(DesktopBus& bus, ResolveWindow resolve,
                                                                                     UnifiedLog& log) {
    // Null only when the Shell holds no name; an extension that is off still yields a source,
    // which waits for the extension.
    auto shell = bus.ownerOf("org.gnome.Shell");
    if (!shell) {
        logLine(log, LogLevel::error, "GNOME Shell is not on the session bus: the frontmost application is unknown");
        return nullptr;
    }
    std::unique_ptr<GnomeShellFrontmostApplication> source(new GnomeShellFrontmostApplication(bus, std::move(resolve)));
    source->shell_ = *shell;
    char* version = nullptr;
    int major = 0;
    // The major version decides the extension's uuid: "45.2" reads as 45 and picks kExtension,
    // while "44.1", or a version that cannot be read (0), picks kLegacyExtension.
    if (sd_bus_get_property_string(bus.handle(), "org.gnome.Shell", "/org/gnome/Shell", "org.gnome.Shell", "ShellVersion",
                                   nullptr, &version) >= 0 && version)
        major = std::atoi(version);
    std::free(version);
    source->extension_ = major >= 45 ? kExtension : kLegacyExtension;
    // The sender is checked in each callback against the Shell's own connection: a match on a
    // well-known name would trust whoever the bus says, and a name can change hands.
    sd_bus_match_signal(bus.handle(), &source->focusMatch_, nullptr, kFrontmostObjectPath, kFrontmostInterface,
                        "FocusChanged", &DesktopBusCallbacks::focusChanged, source.get());
    sd_bus_match_signal(bus.handle(), &source->stateMatch_, nullptr, "/org/gnome/Shell", "org.gnome.Shell.Extensions",
                        "ExtensionStateChanged", &DesktopBusCallbacks::stateChanged, source.get());
    sd_bus_add_match(bus.handle(), &source->ownerMatch_, ownerChangeMatch("org.gnome.Shell").c_str(),
                     &DesktopBusCallbacks::ownerChanged, source.get());
    // Enabled, the extension is asked for the current focus as the state is read.
    source->readExtensionState();
    bus.serve();
    return source;
}

GnomeShellFrontmostApplication::GnomeShellFrontmostApplication(DesktopBus& bus, ResolveWindow resolve)
    : ReportedFrontmostApplication(bus, std::move(resolve)) {}

GnomeShellFrontmostApplication::~GnomeShellFrontmostApplication() {
    // Unreferencing the slots removes the matches, so no callback reaches the destroyed object.
    for (auto* slot : {focusMatch_, stateMatch_, ownerMatch_}) sd_bus_slot_unref(slot);
}

void GnomeShellFrontmostApplication::readExtensionState() {
    sd_bus_message* reply = nullptr;
    std::optional<double> state;
    // The call goes to the Shell's unique name, not its well-known one, so the reply comes from
    // the connection whose signals are trusted. A failed call leaves the state unset.
    if (!shell_.empty() && sd_bus_call_method(bus_.handle(), shell_.c_str(), "/org/gnome/Shell", "org.gnome.Shell.Extensions",
                                              "GetExtensionInfo", nullptr, &reply, "s", extension_.c_str()) >= 0)
        state = extensionState(reply);
    sd_bus_message_unref(reply);
    setExtensionState(state);
}

void GnomeShellFrontmostApplication::setExtensionState(std::optional<double> state) {
    bool wasEnabled = extensionEnabled();
    // Comparing the optionals counts a change from unset to a value as a change too.
    bool changed = state != state_;
    state_ = state;
    // Turned off (the Shell does so on every lock), nothing is known of the focus; turned on
    // again (on unlock), the extension is asked at once, whether or not the focus moves.
    if (wasEnabled && !extensionEnabled()) report({});
    if (!wasEnabled && extensionEnabled()) askCurrent();
    // The observer runs after the report and after the request for the current focus, so it sees
    // the state they leave.
    if (changed && extensionObserver_) extensionObserver_();
}

void GnomeShellFrontmostApplication::askCurrent() {
    sd_bus_message* reply = nullptr;
    const char *application = nullptr, *windowClass = nullptr;
    std::uint32_t pid = 0;
    WindowIdentity window;
    // A failed call or an unreadable reply reports an empty window, which report takes as no
    // application.
    if (!shell_.empty() && sd_bus_call_method(bus_.handle(), shell_.c_str(), kFrontmostObjectPath, kFrontmostInterface,
                                              "Current", nullptr, &reply, "") >= 0 &&
        sd_bus_message_read(reply, "ssu", &application, &windowClass, &pid) >= 0)
        window = WindowIdentity{.className = windowClass, .processIdentifier = int(pid & 0x7fffffff), .applicationId = application};
    sd_bus_message_unref(reply);
    report(std::move(window));
}

bool GnomeShellFrontmostApplication::enableExtension() {
    sd_bus_message* reply = nullptr;
    int done = 0;
    // sd-bus reads a D-Bus boolean into an int, hence done. The result is true only when the Shell
    // answered that it enabled the extension; the state is read again either way.
    bool asked = !shell_.empty() && sd_bus_call_method(bus_.handle(), shell_.c_str(), "/org/gnome/Shell",
                                                       "org.gnome.Shell.Extensions", "EnableExtension", nullptr, &reply,
                                                       "s", extension_.c_str()) >= 0 &&
                 sd_bus_message_read(reply, "b", &done) >= 0 && done;
    sd_bus_message_unref(reply);
    readExtensionState();
    // What came while we waited for the Shell waits in the connection's queue, not its socket.
    bus_.serve();
    return asked;
}

}  // namespace platform
