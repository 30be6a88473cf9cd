#pragma once

// What the application model asks of a remap engine, wherever it runs: in this process
// (RemapEngine) or in the input service (its client).

#include "Orvane/Engine/RemapEngineConfiguration.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

// Whether debug lines may name the keys typed: the user allows it to the desktop's authority
// when the engine runs in the input service; an engine in this process is the user's own.
enum class KeyRecording { off, asking, refused, allowed };

class RemapEngineControl {
public:
    virtual ~RemapEngineControl() = default;
    // Starts remapping; does nothing when already started.
    virtual void start() = 0;
    // Stops, releasing whatever the engine holds down; idempotent.
    virtual void stop() = 0;
    virtual void update(RemapEngineConfiguration configuration) = 0;
    virtual bool isRunning() const = 0;
    // Told every change of isRunning, including when the engine stops itself.
    virtual void setRunningObserver(std::function<void(bool isRunning)> observer) = 0;
    virtual const RemapEngineConfiguration& configuration() const = 0;
    // Changes at every configuration update.
    virtual std::uint64_t configurationGeneration() const = 0;
    // The keyboards whose keys are not remapped although the engine runs (another program holds
    // them), by name; the observer hears every change.
    virtual std::vector<std::string> keyboardsNotRemapped() const = 0;
    virtual void setKeyboardsNotRemappedObserver(std::function<void()> observer) = 0;
    // The keyboards left alone by choice (a pointer on the same device, another program's
    // device), each with why; the observer above hears every change.
    virtual std::vector<std::string> keyboardsLeftAlone() const { return {}; }
    // Words for the user while another program drives the engine instead of this app; an
    // engine in this process has no other driver. The observer hears every change.
    virtual std::optional<std::string> controlledElsewhere() const { return std::nullopt; }
    virtual void setControlledElsewhereObserver(std::function<void()>) {}
    // While debug logging is on: whether its lines may name keys. The observer hears every
    // change; askToRecordKeysAgain asks the user once more after a no.
    virtual KeyRecording keyRecording() const { return KeyRecording::allowed; }
    virtual void setKeyRecordingObserver(std::function<void()>) {}
    virtual void askToRecordKeysAgain() {}
};

// Hands every call on to an engine owned elsewhere.
class RemapEngineControlReference final : public RemapEngineControl {
public:
    explicit RemapEngineControlReference(RemapEngineControl& target) : target_(target) {}
    void start() override { target_.start(); }
    void stop() override { target_.stop(); }
    void update(RemapEngineConfiguration configuration) override { target_.update(std::move(configuration)); }
    bool isRunning() const override { return target_.isRunning(); }
    void setRunningObserver(std::function<void(bool)> observer) override {
        target_.setRunningObserver(std::move(observer));
    }
    const RemapEngineConfiguration& configuration() const override { return target_.configuration(); }
    std::uint64_t configurationGeneration() const override { return target_.configurationGeneration(); }
    std::vector<std::string> keyboardsNotRemapped() const override { return target_.keyboardsNotRemapped(); }
    void setKeyboardsNotRemappedObserver(std::function<void()> observer) override {
        target_.setKeyboardsNotRemappedObserver(std::move(observer));
    }
    std::vector<std::string> keyboardsLeftAlone() const override { return target_.keyboardsLeftAlone(); }
    std::optional<std::string> controlledElsewhere() const override { return target_.controlledElsewhere(); }
    void setControlledElsewhereObserver(std::function<void()> observer) override {
        target_.setControlledElsewhereObserver(std::move(observer));
    }
    KeyRecording keyRecording() const override { return target_.keyRecording(); }
    void setKeyRecordingObserver(std::function<void()> observer) override {
        target_.setKeyRecordingObserver(std::move(observer));
    }
    void askToRecordKeysAgain() override { target_.askToRecordKeysAgain(); }

private:
    RemapEngineControl& target_;
};

}  // namespace orvane
