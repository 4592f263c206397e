// CAsyncCall: one service call of a dialog run on a worker of the call's own
// thread manager, while the dialog stays responsive and polls it from a timer.
//
// Each Start is one attempt with its own result block, shared with its worker;
// only the current attempt's result is ever read, so the late answer of an
// attempt that was cancelled or timed out never reaches a later one. The work
// is handed a cancel test that answers true once its attempt was given up (the
// connection settings' abortRequested takes it, so its request ends early).
// The worker is joined before the call object goes. UI thread only.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "gateway/ThreadManager.h"

namespace missivant {

enum class AsyncCallState { Idle, Waiting, Done, TimedOut, Cancelled, NotStarted };

template <class Result>
class CAsyncCall {
public:
    using CancelTest = std::function<bool()>;
    using Work = std::function<Result(const CancelTest& cancelled)>;

    CAsyncCall() = default;
    ~CAsyncCall() {
        Cancel();
        worker_.JoinThread();
    }
    CAsyncCall(const CAsyncCall&) = delete;
    CAsyncCall& operator=(const CAsyncCall&) = delete;

    // Starts `work`; a call still waiting is given up first. False (state
    // NotStarted) when the worker cannot start.
    bool Start(Work work, std::chrono::milliseconds limit,
               std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now()) {
        Cancel();
        result_.reset();
        auto attempt = std::make_shared<Attempt>();
        attempt_ = attempt;
        deadline_ = now + limit;
        state_ = AsyncCallState::Waiting;
        const bool started = worker_.StartThread([attempt, work = std::move(work)] {
            const CancelTest cancelled = [attempt] { return attempt->cancel.load(); };
            Result result = work(cancelled);
            std::lock_guard lock(attempt->mutex);
            attempt->result = std::move(result);
        });
        if (!started) {
            attempt_.reset();
            state_ = AsyncCallState::NotStarted;
        }
        return started;
    }

    // The current attempt's state at `now`: Waiting until its result came or the
    // limit passed (the attempt is then given up).
    AsyncCallState Poll(std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now()) {
        if (state_ != AsyncCallState::Waiting || !attempt_) return state_;
        {
            // Held by a local copy, so dropping the member cannot free the mutex
            // while it is locked.
            const std::shared_ptr<Attempt> attempt = attempt_;
            std::lock_guard lock(attempt->mutex);
            if (attempt->result) {
                result_ = std::move(attempt->result);
                attempt_.reset();
                state_ = AsyncCallState::Done;
                return state_;
            }
        }
        if (now >= deadline_) {
            attempt_->cancel.store(true);
            attempt_.reset();
            state_ = AsyncCallState::TimedOut;
        }
        return state_;
    }

    // Gives up the current attempt; its worker is asked to end.
    void Cancel() {
        if (attempt_) {
            attempt_->cancel.store(true);
            attempt_.reset();
        }
        if (state_ == AsyncCallState::Waiting) state_ = AsyncCallState::Cancelled;
    }

    // Waits for the worker to end (on the UI thread it keeps running queued UI tasks).
    void Join() { worker_.JoinThread(); }

    AsyncCallState GetState() const { return state_; }
    bool IsWaiting() const { return state_ == AsyncCallState::Waiting; }
    // The result of the attempt that ended Done.
    const Result& GetResult() const { return *result_; }

private:
    struct Attempt {
        std::mutex mutex;
        std::optional<Result> result;
        std::atomic<bool> cancel{false};
    };

    CThreadManager worker_;
    std::shared_ptr<Attempt> attempt_;
    std::optional<Result> result_;
    std::chrono::steady_clock::time_point deadline_{};
    AsyncCallState state_ = AsyncCallState::Idle;
};

}  // namespace missivant
