#pragma once
// Lines on their way to a pane that keeps only its newest lines: above `most` lines it is cut
// down to `afterCut` before the next line is added. Under a flood the lines wait here and the
// pane takes them together, laid out once; lines the pane would have cut again before then are
// never added. The pane ends exactly as it would have taking each line as it came.

#include "RichText.h"

#include <QList>
#include <QString>
#include <exception>
#include <functional>

class QTextDocument;

class TWaitingLines {
public:
    struct Line {
        QList<richtext::Piece> pieces;
        const char* operation; // for the error log, with label and text
        QString label;
        QString text;
    };
    // Told of a line that could not be added.
    using FailureSink = std::function<void(const Line&, const std::exception&)>;

    // While a flood shows only the newest lines, this many.
    static constexpr int kNewestOnlyLines = 60;

    TWaitingLines(int most, int afterCut, FailureSink failed);

    // The pane that lines wait for, or null.
    QTextDocument* Pane() const { return pane_; }
    // Lines wait for one pane at a time: one for another pane shows the waiting ones first.
    void Add(QTextDocument& pane, Line line);
    // Gives the pane its waiting lines in one edit; returns the pane, or null when none waited.
    // With `newestOnly`, when none of the pane's present lines would stay, the pane shows only its
    // newest kNewestOnlyLines for now and every line goes on waiting: the pane moves on without
    // laying out hundreds of lines that the next lines push out.
    QTextDocument* Show(bool newestOnly = false);
    // The pane holds only the newest of its lines, all of which still wait.
    bool ShowsNewestOnly() const { return newestOnly_; }

    // One line added at once, cut first as the pane cuts.
    bool AddNow(QTextDocument& pane, const Line& line);

private:
    // Adds `lines` to the end of `pane` in one edit, after cutting it down to its newest
    // `linesKept` lines.
    bool AddToPane(QTextDocument& pane, const QList<Line>& lines, int linesKept, bool tellFailures);

    const int most_;
    const int afterCut_;
    FailureSink failed_;
    QTextDocument* pane_ = nullptr;
    QList<Line> lines_;         // only those the pane will keep, shown newest-only ones included
    int linesAfterWaiting_ = 0; // the pane's line count once they are in
    bool newestOnly_ = false;
};
