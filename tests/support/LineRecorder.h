#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace norvale::test {

using namespace std::chrono_literals;

// Lines seen by a test peer, in arrival order; any thread may add, any thread may wait.
class LineRecorder {
public:
    void Add(std::string line);
    std::vector<std::string> Lines() const;
    std::size_t Count() const;
    // Waits until a line satisfying pred has arrived; returns it, or nothing at the deadline.
    std::optional<std::string> WaitFor(const std::function<bool(const std::string&)>& pred,
                                       std::chrono::milliseconds timeout = 5000ms) const;
    // Waits until a line equal to text has arrived.
    bool WaitForLine(const std::string& text, std::chrono::milliseconds timeout = 5000ms) const;
    // Waits until at least count lines have arrived.
    bool WaitForCount(std::size_t count, std::chrono::milliseconds timeout = 5000ms) const;
    // Waits until cond() holds; cond runs under the recorder's lock after every new line.
    bool WaitUntil(const std::function<bool()>& cond,
                   std::chrono::milliseconds timeout = 5000ms) const;
    void Clear();

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<std::string> lines_;
};

// Waits for cond with a deadline, checking again every millisecond (for state that has no
// notification of its own).
bool WaitUntil(const std::function<bool()>& cond, std::chrono::milliseconds timeout = 5000ms);

} // namespace norvale::test
