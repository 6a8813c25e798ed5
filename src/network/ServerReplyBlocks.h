#pragma once
// The lines of the server's multi-line answers (WHOIS, WHO, the message of the day), gathered
// from the raw lines until the reply that ends the answer, then shown as one block.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// A raw line's parameters after the command word: the last may hold blanks (after ":").
QStringList ReplyParameters(const QString& line);

// Whether an inbound line refuses a room listing: an error reply or "try again later" (263) that
// names the LIST command, or "no such server" (402), which is how a search text with a blank in
// it comes back (the words after the blank name a server).
bool RefusesRoomList(const QString& line);

class TServerReplyBlocks {
public:
    // A block keeps at most this many lines: a server that never ends an answer cannot fill the
    // memory. The lines past it are counted, and the block says how many it left out.
    static constexpr qsizetype kLinesLimit = 10000;
    // A WHOIS answer ends at its end reply (318), at the first reply that is no part of it, or
    // this long after it began: one that never ends would take every later reply about that
    // user (his away replies among them).
    static constexpr qint64 kWhoIsLimitMs = 30000;

    using Clock = std::function<qint64()>; // milliseconds, never going back
    explicit TServerReplyBlocks(Clock now) : now_(std::move(now)) {}

    // Reads an inbound command line (numeric first, without the sender). True when the line
    // belongs to a WHOIS, WHO or message-of-the-day answer: it is kept for its block, and no
    // other rule applies to it.
    bool Take(const QString& line);
    // Ends the WHOIS answer under way if its time is up (the caller's timer fired).
    void CheckWhoIsTime();
    // The time the WHOIS answer under way has left; nothing while none is under way.
    std::optional<qint64> WhoIsTimeLeftMs() const;
    // A WHOIS answer that ended without its end reply, once: its lines and a last one that says
    // so. Empty when there is none.
    QStringList TakeUnfinishedWhoIs();

    // The lines gathered for each block since it was last taken, in arrival order: labelled
    // ("Nickname: ", "Host: ", ...) where the reply is known, its text where not. Taking a block
    // empties it.
    QStringList TakeWhoIs();
    QStringList TakeWho();
    QStringList TakeMotd();

    // A WHOIS answer has begun and not yet ended.
    bool InWhoIs() const { return !whoIsNickname_.isEmpty(); }

    // The connection has ended: nothing gathered belongs to the next one.
    void Clear();

private:
    class TLines {
    public:
        TLines& operator<<(const QString& line);
        QStringList Take();
        void Clear();

    private:
        QStringList lines_;
        qsizetype leftOut_ = 0;
    };

    void AddWhoIsLines(int code, const QStringList& parameters);
    void EndUnfinishedWhoIs();

    Clock now_;
    QString whoIsNickname_; // the user the WHOIS answer under way is about
    qint64 whoIsBegan_ = 0;
    TLines whoIs_;
    QStringList unfinishedWhoIs_;
    TLines who_;
    TLines motd_;
};
