#include "WaitingLines.h"

#include <QTextCursor>
#include <QTextDocument>

TWaitingLines::TWaitingLines(int most, int afterCut, FailureSink failed)
    : most_(most), afterCut_(afterCut), failed_(std::move(failed)) {}

void TWaitingLines::Add(QTextDocument& pane, Line line) {
    if (pane_ != &pane) {
        Show();
        pane_ = &pane;
        linesAfterWaiting_ = richtext::LineCount(pane);
    }
    // The count the pane reaches line by line: cut down before a line once it is long.
    if (linesAfterWaiting_ > most_) {
        linesAfterWaiting_ = afterCut_;
    }
    ++linesAfterWaiting_;
    lines_.append(std::move(line));
    // The pane ends with its newest lines, never more than it holds now plus those still to
    // come: a waiting line further back can never be shown.
    if (lines_.size() > linesAfterWaiting_) {
        lines_.remove(0, lines_.size() - linesAfterWaiting_);
    }
}

QTextDocument* TWaitingLines::Show(bool newestOnly) {
    QTextDocument* const pane = pane_;
    if (pane == nullptr) {
        return nullptr;
    }
    // The pane keeps its newest lines that are still there once the waiting ones are in.
    const int keptFromPane = linesAfterWaiting_ - int(lines_.size());
    if (newestOnly && keptFromPane == 0 && lines_.size() > kNewestOnlyLines) {
        AddToPane(*pane, lines_.mid(lines_.size() - kNewestOnlyLines), 0, false);
        newestOnly_ = true;
        return pane;
    }
    newestOnly_ = false;
    const QList<Line> lines = std::move(lines_);
    lines_.clear();
    pane_ = nullptr;
    AddToPane(*pane, lines, keptFromPane, true);
    return pane;
}

bool TWaitingLines::AddNow(QTextDocument& pane, const Line& line) {
    Show();
    const int lines = richtext::LineCount(pane);
    return AddToPane(pane, {line}, lines > most_ ? afterCut_ : lines, true);
}

bool TWaitingLines::AddToPane(QTextDocument& pane, const QList<Line>& lines, int linesKept,
                              bool tellFailures) {
    // The oldest lines go in an edit of their own: the pane then lays out only the lines added
    // below, not again the lines that stay.
    richtext::DeleteOldestLines(pane, linesKept);
    bool added = true;
    QTextCursor edit(&pane);
    edit.beginEditBlock();
    for (const Line& line : lines) {
        try {
            richtext::AppendLine(pane, line.pieces);
        } catch (const std::exception& e) {
            added = false;
            if (tellFailures && failed_) {
                failed_(line, e);
            }
        }
    }
    edit.endEditBlock();
    return added;
}
