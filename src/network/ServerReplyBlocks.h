#pragma once
// The lines of the server's multi-line answers (WHOIS, WHO, the message of the day), gathered
// from the raw lines until the reply that ends the answer, then shown as one block.

#include <QString>
#include <QStringList>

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

    // Reads an inbound command line (numeric first, without the sender). True when the line
    // belongs to a WHOIS, WHO or message-of-the-day answer: it is kept for its block, and no
    // other rule applies to it.
    bool Take(const QString& line);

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

    QString whoIsNickname_; // the user the WHOIS answer under way is about
    TLines whoIs_;
    TLines who_;
    TLines motd_;
};
