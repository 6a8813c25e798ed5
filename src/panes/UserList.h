#pragma once
// The room pane's user list: nicknames with at most one status sign, kept sorted.
//
// Order: by status sign, highest first (see kStatusSigns), then everyone else; within each group
// by nickname with letter case ignored, and where two entries differ only in case, by their exact
// text, so the order never depends on the order of arrival.
//
// A room can hold many thousand users and a netsplit takes them all in a second: every lookup goes
// through an index from the folded nickname to its entries, kept in step with the list's rows
// however they are added or removed.

#include <QListWidget>
#include <QListWidgetItem>
#include <QMultiHash>
#include <QStringView>

namespace panes {

// The signs a server puts before a nickname in a room's names, highest rank first: owner,
// protected user, operator, half-operator, voice. Every lookup and sort of a list entry reads
// them from here.
inline constexpr QStringView kStatusSigns = u"~&@%+";

// The entry without its status sign; an entry without one is returned as it is.
QString WithoutStatusSign(const QString& entry);

// A nickname as the server compares nicknames: ASCII letters in lower case, every other character
// as it is. Every comparison of nicknames in the user list goes through here.
QString FoldNickname(QStringView nickname);

class TNicknameItem : public QListWidgetItem {
public:
    explicit TNicknameItem(const QString& entry);
    bool operator<(const QListWidgetItem& other) const override;
};

// True when entry `a` sorts before entry `b` in the list.
bool NicknameLess(const QString& a, const QString& b);

class TUserList : public QListWidget {
public:
    explicit TUserList(QWidget* parent = nullptr);
    ~TUserList() override;

    // Adds an entry at its sorted place.
    void Add(const QString& entry);
    // The topmost entry equal to `entry` as a whole, letter case folded; null when there is none.
    QListWidgetItem* Find(const QString& entry) const;
    // Deletes the entry found as above; false when there was none.
    bool Remove(const QString& entry);
    // Every entry, top to bottom.
    QStringList Entries() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void KeepSize(int row);
    void IndexRows(int first, int last);
    void UnindexRows(int first, int last);
    void Reindex();

    QMultiHash<QString, QListWidgetItem*> index_; // folded nickname without its sign -> entries
};

} // namespace panes
