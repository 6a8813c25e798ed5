/*
 * Keeps each conversation's lines in memory and gets them to files in two ways. Append marks a log
 * changed and queues its name once in changed_, and HandOver later gives the text of each queued
 * log to the writer thread. Replace and Join write the file directly so that their caller learns
 * of a failure. Before a direct write, rename or delete, Forget is called on the writer for the
 * affected path, and Unchanged takes the log out of the queue.
 */
#include "ConversationLogs.h"

// The writer's callbacks run on its own thread: the first records each written path in the store,
// whose RecordWritten takes a lock; the second passes the failure text to the error log and
// ignores the second argument.
TConversationLogs::TConversationLogs(TConversationLogStore& store, ErrorSink errorLog, int most,
                                     int afterCut)
    : store_(store), errorLog_(std::move(errorLog)), most_(most), afterCut_(afterCut),
      writer_([this](const QString& path) { store_.RecordWritten(path); },
              [this](const QString& failureText, const QString&) { errorLog_(failureText); }) {}

void TConversationLogs::Append(const QString& name, const QList<richtext::Piece>& pieces,
                               const QFont& font, const char* operation, const QString& label) {
    // operator[] creates an empty log the first time a name is seen.
    Log& log = logs_[name];
    // The cut comes before the append: with most 500 and afterCut 400, a log of 500 lines grows to
    // 501, and the next line cuts it to 400 and then makes it 401.
    if (log.lines.Count() > most_) {
        log.lines.KeepNewest(afterCut_);
    }
    log.lines.Append(pieces, font);
    // Only the latest line's operation and label are kept; HandOver puts them in the failure text.
    log.operation = operation;
    log.label = label;
    Changed(name, log);
}

void TConversationLogs::Show(const QString& name, QTextDocument& doc) const {
    // A shared empty LogLines, so a name without a log builds an empty document.
    static const richtext::LogLines none;
    const auto found = logs_.constFind(name);
    (found == logs_.constEnd() ? none : found->lines).Build(doc);
}

void TConversationLogs::Changed(const QString& name, Log& log) {
    // A log already queued is not queued twice.
    if (log.changed) {
        return;
    }
    log.changed = true;
    changed_.append(name);
    // The hook fires only when the queue goes from empty to one name, so the caller arranges one
    // HandOver per round of changes.
    if (changed_.size() == 1 && changedHook_) {
        changedHook_();
    }
}

void TConversationLogs::Unchanged(const QString& name) {
    // The log leaves the queue without being handed over, so its queued lines reach the file only
    // through the caller's own write.
    if (const auto found = logs_.find(name); found != logs_.end() && found->changed) {
        found->changed = false;
        changed_.removeOne(name);
    }
}

void TConversationLogs::HandOver(const QString& name, Log& log) {
    const QString path = store_.ConversationLogPath(name);
    writer_.HandOver(path, log.lines.Text(),
                     QStringLiteral("SAVE ERROR - Error Saving (") + log.operation + " - " +
                         log.label + ") " + path);
    log.changed = false;
}

void TConversationLogs::HandOver() {
    for (const QString& name : std::as_const(changed_)) {
        if (const auto found = logs_.find(name); found != logs_.end()) {
            HandOver(name, *found);
        }
    }
    changed_.clear();
}

void TConversationLogs::Sync() {
    HandOver();
    writer_.WaitIdle();
}

bool TConversationLogs::Replace(const QString& name, const QList<richtext::Piece>& pieces,
                                const QFont& font, QString* error) {
    // Taken out of the queue first, so a later HandOver does not hand this log over again after
    // the direct write.
    Unchanged(name);
    Log& log = logs_[name];
    log.lines.Clear();
    log.lines.Append(pieces, font);
    // Written here, so that a failure is told to the one who asked.
    const QString path = store_.ConversationLogPath(name);
    writer_.Forget(path);
    richtext::LogFile file;
    if (!file.Write(path, log.lines.Text(), error)) {
        return false;
    }
    store_.RecordWritten(path);
    return true;
}

bool TConversationLogs::Rename(const QString& oldName, const QString& newName) {
    if (Has(newName) || !Has(oldName) || oldName == newName) {
        return false;
    }
    // Read before Unchanged clears the flag.
    const bool waiting = logs_.value(oldName).changed;
    Unchanged(oldName);
    writer_.Forget(store_.ConversationLogPath(oldName));
    writer_.Forget(store_.ConversationLogPath(newName));
    Log& log = logs_[newName] = logs_.take(oldName);
    // A file that did not move, or lacks lines, is written under the new name from memory.
    if (!store_.RenameLog(oldName, newName) || waiting) {
        Changed(newName, log);
    }
    return true;
}

bool TConversationLogs::Delete(const QString& name) {
    if (const auto found = logs_.find(name); found != logs_.end() && found->changed) {
        // HandOver hands over every changed log, not only this one.
        HandOver(); // a log the user saw is there to delete, however new
    }
    logs_.remove(name);
    writer_.Forget(store_.ConversationLogPath(name));
    return store_.DeleteLog(name);
}

bool TConversationLogs::Join(const QString& from, const QString& into,
                             const QList<richtext::Piece>& note, const QFont& font) {
    if (!Has(from)) {
        // Nothing to join counts as success.
        return true;
    }
    const bool existed = Has(into);
    // Inserting can rehash the QHash, which is why the reference to the earlier log is taken only
    // afterwards.
    Log& joined = logs_[into];
    const richtext::LogLines& earlier = logs_.find(from)->lines; // after the insert above
    // A copy for restoring the log of `into` if the write fails.
    const richtext::LogLines before = joined.lines;
    joined.lines.Append(note, font);
    for (qsizetype line = 0; line < earlier.Count(); ++line) {
        joined.lines.Append(earlier, line);
    }
    // Example: 300 lines, the note and 250 lines make 551, which is cut to the newest 400, so the
    // note itself may go.
    if (joined.lines.Count() > most_) {
        joined.lines.KeepNewest(afterCut_);
    }
    // The joined log is written before the earlier one goes, so a failure loses no line.
    const QString path = store_.ConversationLogPath(into);
    writer_.Forget(path);
    richtext::LogFile file;
    QString error;
    if (!file.Write(path, joined.lines.Text(), &error)) {
        if (existed) {
            joined.lines = before;
        } else {
            logs_.remove(into);
        }
        errorLog_("SAVE ERROR - Error Saving (NicknameChange) " + path);
        return false;
    }
    store_.RecordWritten(path);
    // The file now holds every line, so any queued hand-over of this log is dropped; the result of
    // Delete(from) is ignored.
    Unchanged(into);
    Delete(from);
    return true;
}
