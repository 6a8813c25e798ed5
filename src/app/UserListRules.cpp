#include "UserListRules.h"

#include "TextCodec.h"
#include "UserList.h"

namespace userlist {

namespace {

// Takes `rest` up to its first blank and drops that piece and the blank from `rest`. A rest
// without a blank gives `whole` for the piece and stays as it is.
QString TakeWord(QString& rest, bool wholeWhenNoBlank) {
    const qsizetype blank = rest.indexOf(QLatin1Char(' '));
    if (blank < 0) {
        return wholeWhenNoBlank ? rest : QString();
    }
    QString word = rest.left(blank);
    rest.remove(0, blank + 1);
    return word;
}

} // namespace

QStringList Forms(const QString& nickname) {
    QStringList forms = {nickname, "@" + nickname, "+" + nickname, "%" + nickname};
    for (const QChar sign : panes::kStatusSigns) {
        const QString form = sign + nickname;
        if (!forms.contains(form)) {
            forms << form;
        }
    }
    return forms;
}

std::optional<ModeChange> ParseModeChange(const QString& line) {
    if (!line.startsWith(QStringLiteral("MODE")) || !line.contains(QLatin1Char('#'))) {
        return std::nullopt;
    }
    ModeChange change;
    QString rest = line.mid(5);
    change.channel = TakeWord(rest, true);
    change.modes = TakeWord(rest, false);
    change.nickname = textcodec::TrimControls(rest);
    // Some servers put ":" before the last parameter ("MODE #a +o :bob"); it is no part of a name.
    for (QString* word : {&change.modes, &change.nickname}) {
        if (word->startsWith(QLatin1Char(':'))) {
            word->remove(0, 1);
        }
    }
    if (change.nickname.isEmpty()) {
        return std::nullopt;
    }
    // Later tests win: operator over half-operator over voice. A word without "+" removes status.
    change.entry = change.nickname;
    if (change.modes.contains(QLatin1Char('+'))) {
        const struct {
            QChar letter;
            const char* sign;
        } ranks[] = {{'v', "+"}, {'V', "+"}, {'h', "%"}, {'H', "%"}, {'o', "@"}, {'O', "@"}};
        for (const auto& rank : ranks) {
            if (change.modes.contains(rank.letter)) {
                change.entry = QLatin1String(rank.sign) + change.nickname;
            }
        }
    }
    return change;
}

} // namespace userlist
