#pragma once
// The room pane's user list: one entry per nickname, showing the highest of the user's status
// signs before it, kept sorted. The server's own rules (see TServerFeatures) say which signs
// there are, in which rank, and how nicknames compare; until it says, the signs are "~&@%+" and
// nicknames compare with the letter case of A to Z ignored.
//
// Order: by the shown sign, highest first, then everyone else; within each group by nickname
// as the server compares them, and where two entries differ only in case, by their exact text,
// so the order never depends on the order of arrival.
//
// A room can hold many thousand users and a netsplit takes them all in a second: every lookup goes
// through an index from the folded nickname to its entry, kept in step with the list's rows
// however they are added or removed.

#include "ServerFeatures.h"

#include <QListWidget>
#include <QListWidgetItem>
#include <QMultiHash>
#include <QStringView>
#include <optional>

namespace panes {

// True when entry `a` sorts before entry `b`, by the rules a server has before it says its own.
bool NicknameLess(const QString& a, const QString& b);

class TNicknameItem : public QListWidgetItem {
public:
    explicit TNicknameItem(const QString& entry, const QString& signs = QString());
    bool operator<(const QListWidgetItem& other) const override;
    // Every status sign the user holds, highest first; the entry shows the first.
    QString Signs() const;
};

class TUserList : public QListWidget {
public:
    explicit TUserList(QWidget* parent = nullptr);
    ~TUserList() override;

    // The rules of the connection; null for the rules that hold before a server says its own.
    // The list sorts and indexes itself again when they change (see RulesChanged).
    void SetRules(const TServerFeatures* rules);
    const TServerFeatures& Rules() const;
    // The rules have changed: entries are sorted and looked up anew.
    void RulesChanged();

    // Adds a user at their sorted place. The entry may carry several signs ("@+bob", from a
    // server that lists them all); a user already listed gains the signs instead.
    void Add(const QString& entry);
    // Replaces every entry with `entries`, one per user, in any order: sorted once rather than
    // one by one, which a room of thousands would feel.
    void Fill(const QStringList& entries);
    // The entry of the nickname (any status signs before it are left aside); null when there is
    // none.
    QListWidgetItem* Find(const QString& nickname) const;
    // Deletes the nickname's entry and gives its text; nothing when there was none.
    std::optional<QString> Remove(const QString& nickname);
    // Gives the user the status sign, or takes it away, and moves the entry to its place. False
    // when the nickname is not listed.
    bool SetSign(const QString& nickname, QChar sign, bool on);
    // The user's entry under a new nickname, with the same signs. False when not listed.
    bool Rename(const QString& oldNickname, const QString& newNickname);
    // Every entry, top to bottom.
    QStringList Entries() const;

    // The sorting order of two entries under the list's rules.
    bool Less(const QString& a, const QString& b) const;

protected:
    void changeEvent(QEvent* event) override;

private:
    QString Key(const QString& entry) const;
    QString SortedSigns(const QString& signs) const;
    QString SignsOf(const QListWidgetItem* entry) const;
    void Put(const QString& nickname, const QString& signs);
    void KeepSize(int row);
    void IndexRows(int first, int last);
    void UnindexRows(int first, int last);
    void Reindex();

    const TServerFeatures* rules_ = nullptr;
    QMultiHash<QString, QListWidgetItem*> index_; // folded nickname -> its entries
};

} // namespace panes
