#include "UserList.h"

#include <QListWidget>

namespace panes {

namespace {

constexpr qsizetype kUnsigned = kStatusSigns.size();

// The place of the entry's sign in kStatusSigns; kUnsigned without one.
qsizetype Rank(const QString& entry) {
    const qsizetype rank = entry.isEmpty() ? -1 : kStatusSigns.indexOf(entry.front());
    return rank < 0 ? kUnsigned : rank;
}

} // namespace

QString WithoutStatusSign(const QString& entry) {
    return Rank(entry) == kUnsigned ? entry : entry.mid(1);
}

TNicknameItem::TNicknameItem(const QString& entry) : QListWidgetItem(entry) {}

bool TNicknameItem::operator<(const QListWidgetItem& other) const {
    return NicknameLess(text(), other.text());
}

bool NicknameLess(const QString& a, const QString& b) {
    const qsizetype rankA = Rank(a);
    const qsizetype rankB = Rank(b);
    if (rankA != rankB) {
        return rankA < rankB;
    }
    const int skip = rankA < kUnsigned ? 1 : 0;
    const int folded =
        QStringView(a).mid(skip).compare(QStringView(b).mid(skip), Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : a < b;
}

void AddNickname(QListWidget* list, const QString& entry) {
    list->addItem(new TNicknameItem(entry));
}

QListWidgetItem* FindNickname(QListWidget* list, const QString& entry) {
    for (int row = 0; row < list->count(); ++row) {
        QListWidgetItem* item = list->item(row);
        if (item->text().compare(entry, Qt::CaseInsensitive) == 0) {
            return item;
        }
    }
    return nullptr;
}

bool RemoveNickname(QListWidget* list, const QString& entry) {
    QListWidgetItem* item = FindNickname(list, entry);
    delete item;
    return item != nullptr;
}

QStringList Nicknames(const QListWidget* list) {
    QStringList entries;
    for (int row = 0; row < list->count(); ++row) {
        entries << list->item(row)->text();
    }
    return entries;
}

} // namespace panes
