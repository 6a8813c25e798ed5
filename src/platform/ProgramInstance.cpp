#include "ProgramInstance.h"

#include "Dialogs.h"
#include "IrcLink.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

namespace platform {

namespace {

// A link is short; a peer that sends more than this is not a start of this program.
constexpr qsizetype kLongestText = 4096;

QString LockPath(const QString& folder) {
    return QDir(folder).absoluteFilePath(QStringLiteral(".norvale-irc.lock"));
}

} // namespace

ProgramInstance::ProgramInstance(const QString& programFolder, QObject* parent)
    : QObject(parent), folder_(programFolder), lock_(LockPath(programFolder)) {
    lock_.setStaleLockTime(0); // only a live process holds the folder
}

ProgramInstance::~ProgramInstance() {
    if (server_ != nullptr) {
        server_->close();
    }
}

QString ProgramInstance::ServerName(const QString& programFolder) {
    // Named after the folder, whichever way it was reached: one name per folder, short enough
    // for a socket path.
    QString canonical = QDir(programFolder).canonicalPath();
    if (canonical.isEmpty()) {
        canonical = QDir(programFolder).absolutePath();
    }
    const QByteArray hash =
        QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QStringLiteral("norvale-irc-") + QString::fromLatin1(hash.left(24));
}

bool ProgramInstance::Claim() {
    if (claimed_) {
        return true;
    }
    if (!lock_.tryLock(0)) {
        return false;
    }
    claimed_ = true;
    server_ = new QLocalServer(this);
    // Only this user's programs may hand texts over.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    const QString name = ServerName(folder_);
    // The folder is ours, so a socket of that name was left by a copy that ended without
    // closing it.
    QLocalServer::removeServer(name);
    if (!server_->listen(name)) {
        listenError_ = server_->errorString();
        return true;
    }
    connect(server_, &QLocalServer::newConnection, this, &ProgramInstance::Accept);
    return true;
}

void ProgramInstance::Accept() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Read(socket); });
        Read(socket); // what arrived before the connection was taken
    }
}

void ProgramInstance::Read(QLocalSocket* socket) {
    // One line of UTF-8 per connection; the connection ends with it.
    if (socket->canReadLine()) {
        const QByteArray line = socket->readLine(kLongestText + 1);
        socket->disconnect(this);
        socket->disconnectFromServer();
        if (line.endsWith('\n')) {
            emit TextReceived(QString::fromUtf8(line.chopped(1)));
        }
        return;
    }
    if (socket->bytesAvailable() > kLongestText) {
        socket->disconnect(this);
        socket->abort(); // no line this long comes from a start of the program
    }
}

bool ProgramInstance::HandOver(const QString& text, int timeoutMs) const {
    QLocalSocket socket;
    socket.connectToServer(ServerName(folder_));
    if (!socket.waitForConnected(timeoutMs)) {
        return false;
    }
    QByteArray line = text.toUtf8();
    line.replace('\n', ' ');
    line += '\n';
    socket.write(line);
    const bool sent = socket.waitForBytesWritten(timeoutMs) || socket.bytesToWrite() == 0;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState) {
        socket.waitForDisconnected(timeoutMs);
    }
    return sent;
}

void HandOverToRunningCopy(const ProgramInstance& instance, const QString& programFolder,
                           const QStringList& arguments, Dialogs& dialogs) {
    QString message = "Norvale IRC is already running on the folder " +
                      QDir::toNativeSeparators(programFolder) +
                      ".\nTwo copies cannot share one folder.";
    if (!arguments.isEmpty()) {
        const QString& text = arguments.first();
        if (!ParseIrcLink(text)) {
            message = NotAnIrcLinkMessage(text) + "\n\n" + message;
        } else if (instance.HandOver(text)) {
            message += "\nThe link " + text + " was handed to the running copy.";
        } else {
            message +=
                "\nThe running copy did not answer, so the link " + text + " was not opened.";
        }
    }
    dialogs.ShowMessage(nullptr, message);
}

} // namespace platform
