#pragma once
// Whether a line's sender is on the ignore list, by one network's case rules. A flood of lines
// goes through here, so the list is read into a form fast to ask: masks with a plain nickname
// are found through a hash of folded nicknames, the others are checked only where their fixed
// ends fit, and since a flood comes from few senders, the answer for each recent sender is kept.

#include "IgnoreList.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>
#include <functional>

namespace filters {

class TIgnoreMatcher {
public:
    // A name as the server compares names (see TServerFeatures::Fold).
    using Fold = std::function<QString(QStringView)>;

    // Asks `list` as it stands at each call. Without `fold`, A to Z compare in either case.
    explicit TIgnoreMatcher(const TIgnoreList& list, Fold fold = {});

    // The server has said how it compares names.
    void SetFold(Fold fold);

    // Whether a line of `type` from `nick` with `userHost` (the prefix's "user@host") is ignored.
    bool Ignores(IgnoreType type, QStringView nick, QStringView userHost);

private:
    struct Pattern {
        QString text;
        QString head;     // the fixed characters before the first wildcard
        QString tail;     // and after the last
        bool any = false; // "*": every text fits
        bool Fits(QStringView folded) const;
    };
    struct Mask {
        Pattern nick;
        Pattern userHost;
        IgnoreTypes types;
    };

    void Build();
    IgnoreTypes TypesOf(QStringView nick, QStringView userHost) const;
    QString Folded(QStringView text) const;
    static Pattern Compile(const QString& folded);

    const TIgnoreList& list_;
    Fold fold_;
    quint64 built_ = 0;
    bool stale_ = true;
    IgnoreTypes anyTypes_;               // every type some mask ignores
    QHash<QString, QList<Mask>> byNick_; // masks whose nickname is plain, by folded nickname
    QList<Mask> wildNick_;               // masks with a wildcard in the nickname
    static constexpr qsizetype kMostRecent = 4096;
    QHash<QString, IgnoreTypes> recent_; // by "nick!user@host" as the server sent it
};

} // namespace filters
