#include "UserList.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemModel>
#include <QEvent>
#include <QStyleOptionViewItem>
#include <algorithm>
#include <tuple>
#include <vector>

namespace panes {

namespace {

// Every sign of an entry is kept beside its text, which shows only the highest.
constexpr int kSignsRole = Qt::UserRole + 1;

const TServerFeatures& DefaultRules() {
    static const TServerFeatures rules;
    return rules;
}

// How many status signs an entry begins with.
qsizetype SignCount(const TServerFeatures& rules, QStringView entry) {
    const QString& signs = rules.StatusSigns();
    qsizetype count = 0;
    while (count < entry.size() && signs.contains(entry[count])) {
        ++count;
    }
    return count;
}

// Sorting a big room compares often: nothing is copied here.
bool LessUnder(const TServerFeatures& rules, const QString& a, const QString& b) {
    const qsizetype signsA = SignCount(rules, a);
    const qsizetype signsB = SignCount(rules, b);
    const qsizetype rankA = signsA == 0 ? rules.StatusSigns().size() : rules.RankOf(a[0]);
    const qsizetype rankB = signsB == 0 ? rules.StatusSigns().size() : rules.RankOf(b[0]);
    if (rankA != rankB) {
        return rankA < rankB;
    }
    const int order = rules.CompareNames(QStringView(a).mid(signsA), QStringView(b).mid(signsB));
    return order != 0 ? order < 0 : a < b;
}

} // namespace

bool NicknameLess(const QString& a, const QString& b) {
    return LessUnder(DefaultRules(), a, b);
}

TNicknameItem::TNicknameItem(const QString& entry, const QString& signs) : QListWidgetItem(entry) {
    setData(kSignsRole, signs);
}

bool TNicknameItem::operator<(const QListWidgetItem& other) const {
    const auto* list = dynamic_cast<const TUserList*>(listWidget());
    return list != nullptr ? list->Less(text(), other.text()) : NicknameLess(text(), other.text());
}

QString TNicknameItem::Signs() const {
    return data(kSignsRole).toString();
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

void TUserList::SetRules(const TServerFeatures* rules) {
    rules_ = rules;
    RulesChanged();
}

const TServerFeatures& TUserList::Rules() const {
    return rules_ != nullptr ? *rules_ : DefaultRules();
}

void TUserList::RulesChanged() {
    Reindex();
    sortItems();
}

bool TUserList::Less(const QString& a, const QString& b) const {
    return LessUnder(Rules(), a, b);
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

// The index's key of an entry: its nickname, folded. Entries of one user share it.
QString TUserList::Key(const QString& entry) const {
    return Rules().Fold(Rules().WithoutSigns(entry));
}

// The signs in rank order, each once; characters that are no sign are dropped.
QString TUserList::SortedSigns(const QString& signs) const {
    QString sorted;
    for (const QChar sign : Rules().StatusSigns()) {
        if (signs.contains(sign)) {
            sorted += sign;
        }
    }
    return sorted;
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

// Measuring a row may move it (the list keeps itself sorted), so the rows are taken first.
void TUserList::Reindex() {
    index_.clear();
    QList<QListWidgetItem*> entries;
    entries.reserve(count());
    for (int at = 0; at < count(); ++at) {
        entries << item(at);
    }
    for (QListWidgetItem* entry : entries) {
        index_.insert(Key(entry->text()), entry);
    }
    for (QListWidgetItem* entry : entries) {
        KeepSize(row(entry));
    }
}

void TUserList::Put(const QString& nickname, const QString& signs) {
    const QString sorted = SortedSigns(signs);
    addItem(new TNicknameItem(sorted.left(1) + nickname, sorted));
}

// An entry's signs: those kept beside it, or those its text shows for a row put in by other means.
QString TUserList::SignsOf(const QListWidgetItem* entry) const {
    const auto* known = dynamic_cast<const TNicknameItem*>(entry);
    return known != nullptr ? known->Signs() : Rules().LeadingSigns(entry->text());
}

void TUserList::Add(const QString& entry) {
    const QString signs = Rules().LeadingSigns(entry);
    const QString nickname = entry.mid(signs.size());
    QListWidgetItem* listed = Find(nickname);
    if (listed == nullptr) {
        Put(nickname, signs);
        return;
    }
    const QString had = SignsOf(listed);
    if (SortedSigns(had + signs) != SortedSigns(had)) {
        const QString name = Rules().WithoutSigns(listed->text());
        delete listed;
        Put(name, had + signs);
    }
}

void TUserList::Fill(const QStringList& entries) {
    // Each entry's place is worked out once: the shown sign's rank, the nickname as the server
    // compares them, then the shown text, as Less orders them.
    struct Keyed {
        qsizetype rank;
        QString folded;
        QString shown;
        QString nickname;
        QString signs;
    };
    const TServerFeatures& rules = Rules();
    std::vector<Keyed> keyed;
    keyed.reserve(std::size_t(entries.size()));
    for (const QString& entry : entries) {
        const QString leading = rules.LeadingSigns(entry);
        const QString signs = SortedSigns(leading);
        const QString nickname = entry.mid(leading.size());
        const qsizetype rank =
            signs.isEmpty() ? rules.StatusSigns().size() : rules.RankOf(signs[0]);
        keyed.push_back({rank, rules.Fold(nickname), signs.left(1) + nickname, nickname, signs});
    }
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        return std::tie(a.rank, a.folded, a.shown) < std::tie(b.rank, b.folded, b.shown);
    });
    clear();
    // In order, each entry goes to the end: the list need not look for its place.
    setSortingEnabled(false);
    for (const Keyed& entry : keyed) {
        addItem(new TNicknameItem(entry.shown, entry.signs));
    }
    setSortingEnabled(true);
}

QListWidgetItem* TUserList::Find(const QString& nickname) const {
    QListWidgetItem* found = nullptr;
    const auto [begin, end] = index_.equal_range(Key(nickname));
    for (auto it = begin; it != end; ++it) {
        // The list is sorted, so of the entries that match, the one that sorts first is on top.
        if (found == nullptr || Less(it.value()->text(), found->text())) {
            found = it.value();
        }
    }
    return found;
}

std::optional<QString> TUserList::Remove(const QString& nickname) {
    QListWidgetItem* found = Find(nickname);
    if (found == nullptr) {
        return std::nullopt;
    }
    const QString text = found->text();
    delete found;
    return text;
}

bool TUserList::SetSign(const QString& nickname, QChar sign, bool on) {
    QListWidgetItem* listed = Find(nickname);
    if (listed == nullptr) {
        return false;
    }
    const QString had = SignsOf(listed);
    const QString signs = on ? had + sign : SortedSigns(had).remove(sign);
    const QString name = Rules().WithoutSigns(listed->text());
    delete listed;
    Put(name, signs);
    return true;
}

bool TUserList::Rename(const QString& oldNickname, const QString& newNickname) {
    QListWidgetItem* listed = Find(oldNickname);
    if (listed == nullptr) {
        return false;
    }
    const QString signs = SignsOf(listed);
    delete listed;
    Put(newNickname, signs);
    return true;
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
