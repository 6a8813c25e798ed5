#include "UserListRules.h"

#include "TextCodec.h"

#include <QStringList>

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

// "+o-v+b bob carol *!*@host": the sign changes, each letter with its own parameter.
QList<SignChange> SignChanges(const QString& modeWord, QStringList parameters,
                              const TServerFeatures& rules) {
    QList<SignChange> changes;
    bool adding = true;
    for (const QChar letter : modeWord) {
        if (letter == QLatin1Char('+') || letter == QLatin1Char('-')) {
            adding = letter == QLatin1Char('+');
            continue;
        }
        if (!rules.TakesParameter(letter, adding)) {
            continue;
        }
        if (parameters.isEmpty()) {
            break; // the line is short of parameters: what follows cannot be read
        }
        const QString parameter = parameters.takeFirst();
        if (const std::optional<QChar> sign = rules.SignOfMode(letter)) {
            changes << SignChange{parameter, *sign, adding};
        }
    }
    return changes;
}

} // namespace

std::optional<ModeChange> ParseModeChange(const QString& line, const TServerFeatures& rules) {
    if (!line.startsWith(QStringLiteral("MODE "))) {
        return std::nullopt;
    }
    ModeChange change;
    QString rest = line.mid(5);
    change.channel = TakeWord(rest, true);
    if (!rules.IsRoomName(change.channel)) {
        return std::nullopt;
    }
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
    QStringList parameters = change.nickname.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (QString& parameter : parameters) {
        if (parameter.startsWith(QLatin1Char(':'))) {
            parameter.remove(0, 1);
        }
    }
    change.signs = SignChanges(change.modes, parameters, rules);
    return change;
}

} // namespace userlist
