#pragma once
// Where conversation logs live, and which of them this run wrote, so that shutdown deletes
// exactly those. A file that is already in the program folder when a conversation first needs its
// log is someone else's: that conversation keeps its log under another name for the whole run.

#include <QHash>
#include <QMutex>
#include <QSet>
#include <QString>

class QTextDocument;

class TConversationLogStore {
public:
    explicit TConversationLogStore(const QString& programFolder);

    // The folder the logs go to, with its trailing separator.
    QString Folder() const { return folder_; }

    // Program folder + file name for the conversation + ".txt". The name comes from a server, so
    // it is used unchanged only when it is a plain file name (see SafeFileName); the result
    // always names a file directly inside the program folder. When that file exists and this run
    // did not write it, the log goes to a name no conversation's file name can take
    // ("<file name>%7Elog<n>.txt"). A conversation keeps the path it was first given.
    QString ConversationLogPath(const QString& name) const;

    // Writes `doc` as RTF over the conversation's log and records it as written by this run.
    bool SaveLog(const QString& name, const QTextDocument& doc, QString* error = nullptr);
    // Writes `rtf` over the conversation's log and records it as written by this run.
    bool SaveLogBytes(const QString& name, const QByteArray& rtf, QString* error = nullptr);
    // Gives the log of `oldName` the name of `newName`. An existing file of the new name is never
    // replaced: then, as when there is no old log, nothing changes and false is returned.
    bool RenameLog(const QString& oldName, const QString& newName);
    // Deletes a conversation's log; false when there was none or it could not be deleted.
    bool DeleteLog(const QString& name);
    // Records a log file written by other means during this run; safe from any thread.
    void RecordWritten(const QString& path);
    bool WasWritten(const QString& path) const;

    // Deletes every log this run wrote. Never deletes an error log (its name in any letter case)
    // or any file this run did not write; failures are ignored.
    void DeleteWrittenLogs();

    // The file name (without ".txt") used for a conversation name: the name itself when it is a
    // plain file name; otherwise "/", control bytes, DEL and "%" are escaped as "%" and two hex
    // digits. The empty name gets "%7E", never an empty file name.
    static QString SafeFileName(const QString& name);

    // Deletes the temporary files that an interrupted whole-file write of a log leaves behind
    // ("<log>.txt." and six letters or digits). Only while no other copy of the program uses the
    // folder: its writes in progress look the same. Returns how many were deleted.
    int RemoveInterruptedWrites() const;

private:
    QString folder_;
    mutable QMutex writtenMutex_; // the log writer's thread records what it wrote
    QSet<QString> written_;
    mutable QHash<QString, QString> paths_; // conversation name -> its log for this run
};
