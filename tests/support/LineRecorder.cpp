/*
 * Stores lines in a mutex-guarded vector and wakes every waiter through one condition variable per
 * added line. Each member wait re-checks its condition under that lock until the deadline, while
 * the free WaitUntil polls every millisecond instead.
 */
#include "LineRecorder.h"

#include <thread>

namespace norvale::test {

void LineRecorder::Add(std::string line) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.push_back(std::move(line));
    }
    // The notification comes after unlocking, so woken waiters do not immediately block on the
    // mutex.
    changed_.notify_all();
}

std::vector<std::string> LineRecorder::Lines() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
}

std::size_t LineRecorder::Count() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_.size();
}

std::optional<std::string>
LineRecorder::WaitFor(const std::function<bool(const std::string&)>& pred,
                      std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(mutex_);
    // checked survives wake-ups, so each line is tested once. For example, with 3 lines already
    // tested, a fourth arrival examines only index 3.
    std::size_t checked = 0;
    std::optional<std::string> found;
    changed_.wait_for(lock, timeout, [&] {
        for (; checked < lines_.size(); ++checked) {
            if (pred(lines_[checked])) {
                found = lines_[checked];
                return true;
            }
        }
        return false;
    });
    // At the deadline found is still empty.
    return found;
}

bool LineRecorder::WaitForLine(const std::string& text, std::chrono::milliseconds timeout) const {
    return WaitFor([&](const std::string& line) { return line == text; }, timeout).has_value();
}

bool LineRecorder::WaitForCount(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return lines_.size() >= count; });
}

bool LineRecorder::WaitUntil(const std::function<bool()>& cond,
                             std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, timeout, cond);
}

void LineRecorder::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.clear();
}

bool WaitUntil(const std::function<bool()>& cond, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!cond()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            // cond is checked once more at the deadline, so a state reached during the last sleep
            // still counts.
            return cond();
        }
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

} // namespace norvale::test
