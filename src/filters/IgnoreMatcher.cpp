/*
 * Answers whether a sender is ignored for a type of line, comparing names by the network's
 * folding. Build folds each list entry's nick and user@host parts and compiles them into patterns.
 * Entries with a literal nick are filed in a hash by that nick, and entries with a wildcard nick
 * go in a list. Ignores rebuilds whenever the list's revision has moved or SetFold has run, then
 * answers from a cache keyed by sender, where TypesOf gathers the types of every fitting mask.
 */
#include "IgnoreMatcher.h"

#include "IgnoreMask.h"

namespace filters {

namespace {

// Without a fold, only A to Z are lowered.
QString AsciiFolded(QStringView text) {
    QString folded = text.toString();
    for (QChar& c : folded) {
        if (c >= u'A' && c <= u'Z') {
            c = QChar(c.unicode() + (u'a' - u'A'));
        }
    }
    return folded;
}

} // namespace

TIgnoreMatcher::TIgnoreMatcher(const TIgnoreList& list, Fold fold)
    : list_(list), fold_(std::move(fold)) {}

void TIgnoreMatcher::SetFold(Fold fold) {
    fold_ = std::move(fold);
    // The compiled patterns were folded the old way, so the next question rebuilds them.
    stale_ = true;
}

QString TIgnoreMatcher::Folded(QStringView text) const {
    return fold_ ? fold_(text) : AsciiFolded(text);
}

TIgnoreMatcher::Pattern TIgnoreMatcher::Compile(const QString& folded) {
    Pattern pattern;
    pattern.text = folded;
    // A plain "*" fits anything without running the glob.
    pattern.any = folded == QLatin1String("*");
    qsizetype first = 0;
    while (first < folded.size() && folded[first] != u'*' && folded[first] != u'?') {
        ++first;
    }
    qsizetype last = folded.size();
    while (last > first && folded[last - 1] != u'*' && folded[last - 1] != u'?') {
        --last;
    }
    // The head is the literal text before the first wildcard, and the tail is the literal text
    // after the last one. For "*@*.example", the head is empty and the tail is ".example". With no
    // wildcard at all, the whole text is the head and the tail is empty.
    pattern.head = folded.left(first);
    pattern.tail = last > first ? folded.mid(last) : QString();
    return pattern;
}

bool TIgnoreMatcher::Pattern::Fits(QStringView folded) const {
    // Checking the head and tail is a cheap way to turn most senders away before the full glob
    // runs.
    return any || (folded.startsWith(head) && folded.endsWith(tail) && GlobMatches(text, folded));
}

void TIgnoreMatcher::Build() {
    byNick_.clear();
    wildNick_.clear();
    anyTypes_ = {};
    for (const IgnoreEntry& entry : list_.Entries()) {
        // List entries are full masks, so the text before "!" is the nick and the text after it is
        // user@host.
        const qsizetype bang = entry.mask.indexOf(u'!');
        const QString nick = Folded(QStringView(entry.mask).left(bang));
        Mask mask{Compile(nick), Compile(Folded(QStringView(entry.mask).mid(bang + 1))),
                  entry.types};
        // The types of all entries together let Ignores answer no at once for a type that no entry
        // holds.
        anyTypes_ |= entry.types;
        if (HasWildcard(nick)) {
            wildNick_.append(mask);
        } else {
            byNick_[nick].append(mask);
        }
    }
    // Cached answers may be out of date after a rebuild, so they are dropped.
    recent_.clear();
    built_ = list_.Revision();
    stale_ = false;
}

bool TIgnoreMatcher::Ignores(IgnoreType type, QStringView nick, QStringView userHost) {
    if (stale_ || built_ != list_.Revision()) {
        Build();
    }
    if (!anyTypes_.testFlag(type)) {
        return false;
    }
    QString sender;
    sender.reserve(nick.size() + 1 + userHost.size());
    // The key is the sender unfolded, so senders that differ only in letter case are cached apart.
    sender.append(nick).append(u'!').append(userHost);
    if (const auto known = recent_.constFind(sender); known != recent_.constEnd()) {
        return known->testFlag(type);
    }
    // A full cache is emptied all at once, not one entry at a time.
    if (recent_.size() >= kMostRecent) {
        recent_.clear();
    }
    const IgnoreTypes types = TypesOf(nick, userHost);
    // All of the sender's types are cached, so a later question about another type needs no
    // matching.
    recent_.insert(sender, types);
    return types.testFlag(type);
}

IgnoreTypes TIgnoreMatcher::TypesOf(QStringView nick, QStringView userHost) const {
    const QString foldedNick = Folded(nick);
    const QString foldedUserHost = Folded(userHost);
    IgnoreTypes types;
    // A mask that could add no type is not worth matching.
    const auto adds = [&types](const Mask& mask) { return (mask.types & ~types).toInt() != 0; };
    const auto add = [&](const Mask& mask) {
        if (adds(mask) && mask.userHost.Fits(foldedUserHost)) {
            types |= mask.types;
        }
    };
    // A literal nick is found by its folded text, so only its user@host part still needs matching.
    if (const auto found = byNick_.constFind(foldedNick); found != byNick_.constEnd()) {
        for (const Mask& mask : *found) {
            add(mask);
        }
    }
    for (const Mask& mask : wildNick_) {
        // Wildcard nick masks must fit the nick before their user@host is tried.
        if (adds(mask) && mask.nick.Fits(foldedNick)) {
            add(mask);
        }
    }
    return types;
}

} // namespace filters
