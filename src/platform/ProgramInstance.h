#pragma once
// One running copy of the program per program folder. The copy that claims the folder listens for
// the texts that later starts hand over (the irc:// link the desktop started them with); a later
// start finds the folder in use, hands its link over and ends, so that two copies never write
// and delete each other's logs.

#include <QLockFile>
#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

namespace platform {

class Dialogs;

class ProgramInstance : public QObject {
    Q_OBJECT

public:
    explicit ProgramInstance(const QString& programFolder, QObject* parent = nullptr);
    ~ProgramInstance() override;

    // Claims the folder for this copy and starts listening; false when another running copy
    // holds it. A copy that ended without letting go (a crash) holds nothing.
    bool Claim();
    bool Claimed() const { return claimed_; }
    // Why this copy, though it holds the folder, cannot take texts from later starts; empty
    // when it listens.
    QString ListenError() const { return listenError_; }

    // Hands `text` to the copy that holds the folder; false when none took it in time.
    bool HandOver(const QString& text, int timeoutMs = 3000) const;

    // The local socket name of the copy that holds `programFolder`.
    static QString ServerName(const QString& programFolder);

signals:
    // A text handed over by a later start, as it was sent.
    void TextReceived(const QString& text);

private:
    void Accept();
    void Read(QLocalSocket* socket);

    QString folder_;
    QLockFile lock_;
    QLocalServer* server_ = nullptr;
    bool claimed_ = false;
    QString listenError_;
};

// A start that found its folder held by a running copy: hands that copy the irc:// link among
// `arguments` (those after the program's name) and tells the user that the folder is in use.
void HandOverToRunningCopy(const ProgramInstance& instance, const QString& programFolder,
                           const QStringList& arguments, Dialogs& dialogs);

} // namespace platform
