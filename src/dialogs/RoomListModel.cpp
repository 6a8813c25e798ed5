#include "RoomListModel.h"

#include <algorithm>

namespace {

char16_t FoldAscii(char16_t c) {
    return c >= u'a' && c <= u'z' ? char16_t(c - (u'a' - u'A')) : c;
}

// Sorting compares packed keys of four folded characters instead of the texts: comparing the
// texts themselves, a sort of 100 000 rooms spends most of its time fetching them from all over
// memory. Rows whose keys are equal are sorted again by their next four characters.
struct RowKey {
    quint64 key = 0;
    int row = 0;
};
using RowKeyIt = std::vector<RowKey>::iterator;

// Sorts rows that agree in their first `depth` folded characters of column `c`.
void SortByKeys(RowKeyIt first, RowKeyIt last, const std::vector<TRoomRow>& rows, size_t c,
                qsizetype depth) {
    constexpr qsizetype kKeyChars = 4;
    bool goesOn = false; // some text is longer than the key reaches
    for (auto it = first; it != last; ++it) {
        const QStringView text = rows[size_t(it->row)].Text(int(c));
        quint64 key = 0;
        // A missing character counts as 0, so that a text that begins another comes first.
        for (qsizetype i = depth; i < depth + kKeyChars; ++i)
            key = key << 16 | (i < text.size() ? FoldAscii(text[i].unicode()) : 0u);
        it->key = key;
        goesOn = goesOn || text.size() > depth + kKeyChars;
    }
    std::stable_sort(first, last, [](const RowKey& a, const RowKey& b) { return a.key < b.key; });
    for (auto run = first; run != last;) {
        const auto end =
            std::find_if(run, last, [&](const RowKey& k) { return k.key != run->key; });
        if (end - run > 1 && goesOn) {
            SortByKeys(run, end, rows, c, depth + kKeyChars);
        } else if (end - run > 1) {
            // Equal keys and nothing beyond them: the texts differ at most in trailing
            // characters 0, and the shorter comes first.
            std::stable_sort(run, end, [&](const RowKey& a, const RowKey& b) {
                return rows[size_t(a.row)].Text(int(c)).size() <
                       rows[size_t(b.row)].Text(int(c)).size();
            });
        }
        run = end;
    }
}

} // namespace

TRoomRow::TRoomRow(QStringView name, QStringView users, QStringView description) {
    texts_.reserve(name.size() + users.size() + description.size());
    texts_.append(name);
    ends_[0] = texts_.size();
    texts_.append(users);
    ends_[1] = texts_.size();
    texts_.append(description);
}

QStringView TRoomRow::Text(int column) const {
    const QStringView all(texts_);
    switch (column) {
    case RoomNameColumn:
        return all.first(ends_[0]);
    case RoomUsersColumn:
        return all.sliced(ends_[0], ends_[1] - ends_[0]);
    default:
        return all.sliced(ends_[1]);
    }
}

int CompareRoomTexts(QStringView a, QStringView b) {
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        if (x == y)
            continue;
        const char16_t fx = FoldAscii(x);
        const char16_t fy = FoldAscii(y);
        if (fx != fy)
            return fx < fy ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

TRoomListModel::TRoomListModel(QIcon roomIcon, QObject* parent)
    : QAbstractTableModel(parent), roomIcon_(std::move(roomIcon)) {}

int TRoomListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

int TRoomListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : RoomColumnCount;
}

QVariant TRoomListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole)
        return Row(index.row()).Text(index.column()).toString();
    if (role == Qt::DecorationRole && index.column() == RoomNameColumn)
        return roomIcon_;
    return {};
}

QVariant TRoomListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const QString captions[RoomColumnCount] = {
        QStringLiteral("Room Name"), QStringLiteral("Users"), QStringLiteral("Room Description")};
    return section >= 0 && section < RoomColumnCount ? captions[section] : QVariant();
}

void TRoomListModel::Clear() {
    if (rows_.empty())
        return;
    beginResetModel();
    rows_.clear();
    endResetModel();
}

void TRoomListModel::Append(std::vector<TRoomRow>&& rows) {
    if (rows.empty())
        return;
    const int first = int(rows_.size());
    beginInsertRows(QModelIndex(), first, first + int(rows.size()) - 1);
    if (rows_.empty())
        rows_.swap(rows);
    else
        std::move(rows.begin(), rows.end(), std::back_inserter(rows_));
    endInsertRows();
}

void TRoomListModel::StableSort(int column, Qt::SortOrder direction) {
    std::vector<RowKey> keyed(rows_.size());
    for (size_t r = 0; r < rows_.size(); ++r)
        keyed[r].row = int(r);
    SortByKeys(keyed.begin(), keyed.end(), rows_, size_t(column), 0);
    if (direction == Qt::DescendingOrder) {
        // Turned round, with rows that compare equal kept in their order, so that turning the
        // order round twice gives back the rows as they were.
        std::reverse(keyed.begin(), keyed.end());
        const auto text = [&](const RowKey& k) { return rows_[size_t(k.row)].Text(column); };
        for (auto run = keyed.begin(); run != keyed.end();) {
            const auto end = std::find_if(run + 1, keyed.end(), [&](const RowKey& k) {
                return CompareRoomTexts(text(*run), text(k)) != 0;
            });
            std::reverse(run, end);
            run = end;
        }
    }
    std::vector<int> order(keyed.size());
    for (size_t i = 0; i < keyed.size(); ++i)
        order[i] = keyed[i].row;

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<TRoomRow> sorted;
    sorted.reserve(rows_.size());
    std::vector<int> newRow(rows_.size());
    for (size_t i = 0; i < order.size(); ++i) {
        sorted.push_back(std::move(rows_[size_t(order[i])]));
        newRow[size_t(order[i])] = int(i);
    }
    rows_.swap(sorted);
    // The selection and the current row stay on the rooms they were on.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before)
        after << this->index(newRow[size_t(index.row())], index.column());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
