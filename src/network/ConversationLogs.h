#pragma once
// The conversation logs of one connection: what each holds is kept in memory, where a line is
// added and from where a pane is filled, and a writer thread brings the files in step. Above
// `most` lines a log is cut down to `afterCut` before the next line, as the panes are.

#include "ConversationLogStore.h"
#include "LogLines.h"
#include "LogWriter.h"

#include <QFont>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>

class QTextDocument;

class TConversationLogs {
public:
    // Told of a log that could not be written; called on the writer's thread as well.
    using ErrorSink = std::function<void(const QString&)>;

    TConversationLogs(TConversationLogStore& store, ErrorSink errorLog, int most, int afterCut);

    // Adds a line to the log of `name`, in the default font `font`; it reaches the file with the
    // next HandOver. `operation` and `label` name the line's writer in the error log should the
    // file not be written.
    void Append(const QString& name, const QList<richtext::Piece>& pieces, const QFont& font,
                const char* operation, const QString& label);
    // Whether the conversation has a log.
    bool Has(const QString& name) const { return logs_.contains(name); }
    // Fills `doc` with the log's lines, as reading the file would: without a log, empty.
    void Show(const QString& name, QTextDocument& doc) const;

    // Called when a log has lines the writer has not been handed, so that the caller can arrange
    // a HandOver.
    void SetChangedHook(std::function<void()> hook) { changedHook_ = std::move(hook); }
    bool HasChanged() const { return !changed_.isEmpty(); }
    // Hands every changed log to the writer.
    void HandOver();
    // Hands over and waits until every file is written.
    void Sync();

    // Makes the log hold `pieces` alone and writes it at once; false with `error` set when the
    // file could not be written.
    bool Replace(const QString& name, const QList<richtext::Piece>& pieces, const QFont& font,
                 QString* error);
    // Gives the log of `oldName` to `newName`, file included. Nothing changes, and false is
    // returned, when `newName` has a log already or `oldName` none.
    bool Rename(const QString& oldName, const QString& newName);
    // Deletes the log and its file; false when there was no file or it could not be deleted.
    bool Delete(const QString& name);
    // Appends the log of `from` to the log of `into`, after the line `note`, and deletes the log
    // of `from`; nothing happens when `from` has none. A joined log longer than `most` keeps its
    // last `afterCut` lines. When the joined log cannot be written both stay as they were, the
    // failure goes to the error log and false is returned.
    bool Join(const QString& from, const QString& into, const QList<richtext::Piece>& note,
              const QFont& font);

private:
    struct Log {
        richtext::LogLines lines;
        const char* operation = ""; // of the latest line, with its label for the error log
        QString label;
        bool changed = false;
    };
    void Changed(const QString& name, Log& log);
    void HandOver(const QString& name, Log& log);
    void Unchanged(const QString& name);

    TConversationLogStore& store_;
    ErrorSink errorLog_;
    const int most_;
    const int afterCut_;
    QHash<QString, Log> logs_;
    QList<QString> changed_; // in the order they changed
    std::function<void()> changedHook_;
    TLogWriter writer_; // last: it stops before the rest goes
};
