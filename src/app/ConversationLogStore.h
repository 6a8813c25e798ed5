#pragma once
// Where conversation logs live, and which of them this run wrote, so that shutdown deletes
// exactly those.

#include <QSet>
#include <QString>

class QTextDocument;

class TConversationLogStore {
public:
    explicit TConversationLogStore(const QString& programFolder);

    // Program folder + file name for the conversation + ".txt". The name comes from a server, so
    // it is used unchanged only when it is a plain file name (see SafeFileName); the result
    // always names a file directly inside the program folder.
    QString ConversationLogPath(const QString& name) const;

    // Writes `doc` as RTF over the conversation's log and records it as written by this run.
    bool SaveLog(const QString& name, const QTextDocument& doc, QString* error = nullptr);
    // Records a log file written by other means during this run.
    void RecordWritten(const QString& path);
    // Forgets a log that was deleted before shutdown (leaving a room, closing a chat).
    void Forget(const QString& path);
    bool WasWritten(const QString& path) const { return written_.contains(path); }

    // Deletes every log this run wrote. Never deletes an error log (its name in any letter case)
    // or any file this run did not write; failures are ignored.
    void DeleteWrittenLogs();

    // The file name (without ".txt") used for a conversation name.
    static QString SafeFileName(const QString& name);

private:
    QString folder_;
    QSet<QString> written_;
};
