#pragma once
// Writes conversation logs on a thread of its own, so that no file is written on the window's
// thread for a line. The window hands over what a log holds now; a log handed over again before
// the writer got to it is written once, as it is then.

#include "LogFile.h"
#include "LogLines.h"

#include <QHash>
#include <QString>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

class TLogWriter {
public:
    // Both are called on the writer's thread: a log written, and a log that could not be (with
    // the text handed over with it and the failure's description).
    using Written = std::function<void(const QString& path)>;
    using Failed = std::function<void(const QString& failureText, const QString& error)>;

    TLogWriter(Written written, Failed failed);
    // Stops the thread; logs still waiting are not written.
    ~TLogWriter();
    TLogWriter(const TLogWriter&) = delete;
    TLogWriter& operator=(const TLogWriter&) = delete;

    void HandOver(const QString& path, const richtext::LogText& text, const QString& failureText);
    // Returns once every log handed over is written.
    void WaitIdle();
    // The file at `path` is about to change by other means: waits until every log handed over is
    // written, and writes that one whole next time.
    void Forget(const QString& path);

private:
    struct Waiting {
        QString path;
        richtext::LogText text;
        QString failureText;
    };
    void Run();

    Written written_;
    Failed failed_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::vector<Waiting> waiting_; // in the order first handed over
    QHash<QString, qsizetype> waitingAt_;
    bool busy_ = false;
    bool stop_ = false;
    std::unordered_map<QString, richtext::LogFile> files_; // the writer's while busy
    std::thread thread_;
};
