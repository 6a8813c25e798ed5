#include "UserList.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemModel>
#include <QEvent>
#include <QStyleOptionViewItem>

namespace panes {

namespace {

constexpr qsizetype kUnsigned = kStatusSigns.size();

// The place of the entry's sign in kStatusSigns; kUnsigned without one.
qsizetype Rank(const QString& entry) {
    const qsizetype rank = entry.isEmpty() ? -1 : kStatusSigns.indexOf(entry.front());
    return rank < 0 ? kUnsigned : rank;
}

// The index's key of an entry: its nickname, folded. Entries equal with case folded share it.
QString Key(const QString& entry) {
    return FoldNickname(Rank(entry) == kUnsigned ? QStringView(entry) : QStringView(entry).mid(1));
}

} // namespace

QString WithoutStatusSign(const QString& entry) {
    return Rank(entry) == kUnsigned ? entry : entry.mid(1);
}

QString FoldNickname(QStringView nickname) {
    QString folded = nickname.toString();
    for (QChar& c : folded) {
        if (c >= u'A' && c <= u'Z') {
            c = QChar(c.unicode() + (u'a' - u'A'));
        }
    }
    return folded;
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

TUserList::TUserList(QWidget* parent) : QListWidget(parent) {
    setSortingEnabled(true);
    const QAbstractItemModel* rows = model();
    connect(rows, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { IndexRows(first, last); });
    connect(rows, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex&, int first, int last) { UnindexRows(first, last); });
    connect(rows, &QAbstractItemModel::modelAboutToBeReset, this, [this] { index_.clear(); });
    // An entry's text edited in place moves it to another key.
    connect(rows, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
                if (roles.isEmpty() || roles.contains(Qt::DisplayRole) ||
                    roles.contains(Qt::EditRole)) {
                    Reindex();
                }
            });
}

TUserList::~TUserList() {
    // The list's own destructor still deletes its rows; the index is gone by then.
    model()->disconnect(this);
}

void TUserList::changeEvent(QEvent* event) {
    QListWidget::changeEvent(event);
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) {
        for (int row = 0; row < count(); ++row) {
            KeepSize(row);
        }
    }
}

// The view lays out every row again after each change, asking each row its size. Measuring the
// text of ten thousand rows each time would stall the window, so each row keeps the size it was
// measured at, measured as the view itself measures it.
void TUserList::KeepSize(int row) {
    ensurePolished(); // the style sheet's font counts
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    QListWidgetItem* entry = item(row);
    if (entry->data(Qt::SizeHintRole).isValid()) {
        entry->setData(Qt::SizeHintRole, QVariant()); // else the view answers with the kept size
    }
    const QModelIndex at = model()->index(row, 0);
    entry->setSizeHint(itemDelegateForIndex(at)->sizeHint(option, at));
}

void TUserList::IndexRows(int first, int last) {
    for (int row = first; row <= last; ++row) {
        QListWidgetItem* entry = item(row);
        index_.insert(Key(entry->text()), entry);
        KeepSize(row);
    }
}

void TUserList::UnindexRows(int first, int last) {
    for (int row = first; row <= last; ++row) {
        QListWidgetItem* entry = item(row);
        index_.remove(Key(entry->text()), entry);
    }
}

void TUserList::Reindex() {
    index_.clear();
    IndexRows(0, count() - 1);
}

void TUserList::Add(const QString& entry) {
    addItem(new TNicknameItem(entry));
}

QListWidgetItem* TUserList::Find(const QString& entry) const {
    const QString folded = FoldNickname(entry);
    QListWidgetItem* found = nullptr;
    const auto [begin, end] = index_.equal_range(Key(entry));
    for (auto it = begin; it != end; ++it) {
        const QString text = it.value()->text();
        // The list is sorted, so of the entries that match, the one that sorts first is on top.
        if (FoldNickname(text) == folded &&
            (found == nullptr || NicknameLess(text, found->text()))) {
            found = it.value();
        }
    }
    return found;
}

bool TUserList::Remove(const QString& entry) {
    QListWidgetItem* found = Find(entry);
    delete found;
    return found != nullptr;
}

QStringList TUserList::Entries() const {
    QStringList entries;
    entries.reserve(count());
    for (int row = 0; row < count(); ++row) {
        entries << item(row)->text();
    }
    return entries;
}

} // namespace panes
