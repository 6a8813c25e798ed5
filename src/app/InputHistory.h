#pragma once
// The lines sent from each conversation's input box while the program runs, walked with Up and
// Down. A half-typed line is kept while walking and comes back below the newest sent line.

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

class TInputHistory {
public:
    static constexpr qsizetype kLinesKept = 100; // per conversation

    void Add(const QString& conversation, const QString& line);
    // The line above or below the one shown, or nothing at the top or bottom. `shown` is what
    // the input box holds now: kept as the half-typed line when the walk starts from it.
    std::optional<QString> Older(const QString& conversation, const QString& shown);
    std::optional<QString> Newer(const QString& conversation);

private:
    struct Walk {
        QStringList lines; // oldest first
        qsizetype at = 0;  // the line shown; lines.size() is the half-typed one
        QString halfTyped;
    };
    Walk& WalkOf(const QString& conversation);

    QHash<QString, Walk> walks_; // by conversation, letter case folded
    QString walking_;            // the conversation walked last
};
