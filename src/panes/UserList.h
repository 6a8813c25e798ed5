#pragma once
// The room pane's user list: nicknames with at most one status sign, kept sorted.
//
// Order: by status sign, highest first (see kStatusSigns), then everyone else; within each group
// by nickname with letter case ignored, and where two entries differ only in case, by their exact
// text, so the order never depends on the order of arrival.

#include <QListWidgetItem>
#include <QStringView>

class QListWidget;

namespace panes {

// The signs a server puts before a nickname in a room's names, highest rank first: owner,
// protected user, operator, half-operator, voice. Every lookup and sort of a list entry reads
// them from here.
inline constexpr QStringView kStatusSigns = u"~&@%+";

// The entry without its status sign; an entry without one is returned as it is.
QString WithoutStatusSign(const QString& entry);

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
