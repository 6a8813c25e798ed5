/*
 * HandOver queues each path once, replacing the text of an entry already waiting, and wakes Run,
 * which takes the whole queue under the lock and writes it with the lock released. busy_ and the
 * idle condition cover that unlocked stretch, so WaitIdle and Forget return only when queue and
 * batch are both done. files_ keeps a LogFile per path between writes; a failed write drops it, so
 * the next write of that path starts afresh.
 */
#include "LogWriter.h"

TLogWriter::TLogWriter(Written written, Failed failed)
    : written_(std::move(written)), failed_(std::move(failed)), thread_([this] { Run(); }) {}

TLogWriter::~TLogWriter() {
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void TLogWriter::HandOver(const QString& path, const richtext::LogText& text,
                          const QString& failureText) {
    {
        const std::lock_guard lock(mutex_);
        if (const auto at = waitingAt_.constFind(path); at != waitingAt_.constEnd()) {
            waiting_[size_t(*at)].text = text;
            waiting_[size_t(*at)].failureText = failureText;
            return;
        }
        waitingAt_.insert(path, qsizetype(waiting_.size()));
        waiting_.push_back(Waiting{path, text, failureText});
    }
    wake_.notify_one();
}

void TLogWriter::WaitIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return waiting_.empty() && !busy_; });
}

void TLogWriter::Forget(const QString& path) {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return waiting_.empty() && !busy_; });
    files_.erase(path);
}

void TLogWriter::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !waiting_.empty(); });
        if (stop_) {
            return;
        }
        // Emptying the queue here lets HandOver add while the batch is written.
        std::vector<Waiting> batch = std::move(waiting_);
        waiting_.clear();
        waitingAt_.clear();
        busy_ = true;
        lock.unlock();
        for (Waiting& log : batch) {
            QString error;
            // Only this thread adds or removes files while it is busy.
            richtext::LogFile& file = files_[log.path];
            if (file.Write(log.path, log.text, &error)) {
                written_(log.path);
            } else {
                files_.erase(log.path);
                failed_(log.failureText, error);
            }
        }
        batch.clear(); // the copies of the lines go before the window waits no more
        lock.lock();
        busy_ = false;
        if (waiting_.empty()) {
            idle_.notify_all();
        }
    }
}
