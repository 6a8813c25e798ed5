#pragma once
// The room pane's user list: nicknames with at most one status sign, kept sorted.
//
// Order: operators ("@") first, then half-operators ("%"), then voiced users ("+"), then everyone
// else; within each group by nickname with letter case ignored, and where two entries differ only
// in case, by their exact text, so the order never depends on the order of arrival.

#include <QListWidgetItem>

class QListWidget;

namespace panes {

class TNicknameItem : public QListWidgetItem {
public:
    explicit TNicknameItem(const QString& entry);
    bool operator<(const QListWidgetItem& other) const override;
};

// True when entry `a` sorts before entry `b` in the list.
bool NicknameLess(const QString& a, const QString& b);

// Adds an entry at its sorted place.
void AddNickname(QListWidget* list, const QString& entry);

// The first entry equal to `entry` as a whole, letter case ignored; null when there is none.
QListWidgetItem* FindNickname(QListWidget* list, const QString& entry);

// Deletes the first entry found as above; false when there was none.
bool RemoveNickname(QListWidget* list, const QString& entry);

// Every entry, top to bottom.
QStringList Nicknames(const QListWidget* list);

} // namespace panes
