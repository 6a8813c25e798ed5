/*
 * Tracks the nickname through one connection and across reconnects. Begin queues the fallback
 * nicknames, and NextAfterRefusal hands them out one by one until Welcome empties the queue.
 * Changed makes a change the user asked for the wanted nickname once the server confirms it.
 */
#include "NicknameChoice.h"

bool TNicknameChoice::IsRefusal(QStringView line) {
    static constexpr QStringView kCodes[] = {u"431", u"432", u"433", u"436", u"437"};
    // A bare "433" of three characters still counts; "4330 ..." does not.
    if (line.size() > 3 && line.at(3) != QLatin1Char(' ')) {
        return false; // a longer word, not a numeric
    }
    for (QStringView known : kCodes) {
        if (line.left(3) == known) {
            return true;
        }
    }
    return false;
}

// The reset clears every field and keeps `nickname` as the wanted one.
void TNicknameChoice::Begin(const QString& nickname, const QString& alternative) {
    *this = TNicknameChoice(nickname);
    current_ = nickname;
    if (!alternative.isEmpty() && alternative != nickname) {
        tries_ << alternative;
    }
    // Begin("bob", "rob") queues rob, bob_, bob__; with no alternative, bob_, bob__, bob___.
    for (QString tried = nickname + QLatin1Char('_'); tries_.size() < kTries;
         tried += QLatin1Char('_')) {
        tries_ << tried;
    }
}

std::optional<QString> TNicknameChoice::NextAfterRefusal() {
    // After the welcome, a refusal of a later change gives nothing, so Current stays as it is.
    if (registered_ || tries_.isEmpty()) {
        return std::nullopt;
    }
    current_ = tries_.takeFirst();
    return current_;
}

void TNicknameChoice::Welcome(const QString& accepted) {
    registered_ = true;
    tries_.clear();
    if (!accepted.isEmpty()) {
        current_ = accepted;
    }
}

void TNicknameChoice::Changed(const QString& nickname) {
    current_ = nickname;
    // Only a change matching the asked nickname, ignoring case, becomes the wanted one; clearing
    // `asked_` keeps later server-made changes from doing so.
    if (!asked_.isEmpty() && nickname.compare(asked_, Qt::CaseInsensitive) == 0) {
        wanted_ = nickname;
        asked_.clear();
    }
}
