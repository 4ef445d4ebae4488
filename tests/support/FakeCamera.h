#pragma once

#include "platform/Camera.h"

#include <QStringList>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

// The camera a fake session stands for, shared by the camera and its sessions, which
// may outlive it while their last queued blocks run.
struct FakeCameraDevice {
    std::atomic<bool> present{true};
    std::atomic<bool> inputFails{false}; // the device input cannot be made
    std::atomic<int> delayMs{0};         // how long each session call blocks, as a slow device would
};

// A capture session that records each call, with the thread it came on, once made. A
// test can hold the calls (the queue then waits in the first one) and release them later.
class FakeCameraSession final : public platform::CameraSession {
public:
    struct Call {
        QString name;
        std::thread::id thread;
    };

    explicit FakeCameraSession(std::shared_ptr<FakeCameraDevice> device) : device_(std::move(device)) {}

    bool addDefaultInput() override
    {
        return call(QStringLiteral("configure"), [&] { return device_->present && !device_->inputFails; });
    }
    bool isRunning() override
    {
        return call(QStringLiteral("isRunning"), [&] { return running_.load(); });
    }
    void startRunning() override
    {
        call(QStringLiteral("start"), [&] { running_ = device_->present.load(); });
    }
    void stopRunning() override
    {
        call(QStringLiteral("stop"), [&] {
            running_ = false;
            frames()->publish(QImage());
        });
    }

    // The camera goes away while the session runs.
    void vanish()
    {
        device_->present = false;
        running_ = false;
        frames()->publish(QImage());
    }

    bool running() const { return running_; }

    QStringList calls() const
    {
        std::lock_guard lock(mutex_);
        QStringList names;
        for (const Call& call : calls_)
            names.append(call.name);
        return names;
    }
    std::vector<Call> callsWithThreads() const
    {
        std::lock_guard lock(mutex_);
        return calls_;
    }

    // Waits (for a queue thread, not for the clock) until `count` calls have been made.
    bool waitForCalls(qsizetype count)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return qsizetype(calls_.size()) >= count; });
    }

    void hold()
    {
        std::lock_guard lock(mutex_);
        held_ = true;
    }
    void release()
    {
        {
            std::lock_guard lock(mutex_);
            held_ = false;
        }
        changed_.notify_all();
    }

private:
    // Waits while held, then does the call's work and records it.
    template <class Work>
    auto call(const QString& name, Work work) -> std::invoke_result_t<Work&>
    {
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return !held_; });
        }
        if (const int delay = device_->delayMs)
            std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        struct Record {
            FakeCameraSession* session;
            QString name;
            ~Record()
            {
                std::lock_guard lock(session->mutex_);
                session->calls_.push_back({name, std::this_thread::get_id()});
                session->changed_.notify_all();
            }
        } record{this, name};
        return work();
    }

    const std::shared_ptr<FakeCameraDevice> device_;
    std::atomic<bool> running_{false};
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Call> calls_;
    bool held_ = false;
};

// A camera whose permission, device and access answers the test decides.
class FakeCamera final : public platform::Camera {
public:
    platform::CameraAuthorization status = platform::CameraAuthorization::authorized;
    const std::shared_ptr<FakeCameraDevice> device = std::make_shared<FakeCameraDevice>();
    int accessRequests = 0;
    int privacySettingsOpened = 0;

    platform::CameraAuthorization authorizationStatus() override { return status; }
    void requestAccess(std::function<void(bool granted)> answer) override
    {
        ++accessRequests;
        pendingAnswers_.push_back(std::move(answer));
    }
    bool hasDefaultDevice() override { return device->present; }
    std::shared_ptr<platform::CameraSession> makeSession() override
    {
        auto session = std::make_shared<FakeCameraSession>(device);
        sessions_.push_back(session);
        return session;
    }
    void openPrivacySettings() override { ++privacySettingsOpened; }

    // The user answers the prompt; the answer comes from another thread, as the system's does.
    void answerAccess(bool granted)
    {
        status = granted ? platform::CameraAuthorization::authorized : platform::CameraAuthorization::denied;
        for (auto& answer : std::exchange(pendingAnswers_, {}))
            std::thread([answer = std::move(answer), granted] { answer(granted); }).join();
    }

    // The newest session made, or null.
    std::shared_ptr<FakeCameraSession> lastSession() const
    {
        return sessions_.empty() ? nullptr : sessions_.back().lock();
    }
    int liveSessions() const
    {
        int live = 0;
        for (const auto& session : sessions_)
            live += session.expired() ? 0 : 1;
        return live;
    }
    int runningSessions() const
    {
        int running = 0;
        for (const auto& weak : sessions_)
            if (auto session = weak.lock(); session && session->running())
                ++running;
        return running;
    }

private:
    std::vector<std::function<void(bool)>> pendingAnswers_;
    std::vector<std::weak_ptr<FakeCameraSession>> sessions_;
};
