#pragma once
// The rows of the rooms list and their order.

#include <QAbstractTableModel>
#include <QIcon>
#include <QString>
#include <QStringView>
#include <array>
#include <vector>

enum RoomColumn { RoomNameColumn, RoomUsersColumn, RoomDescriptionColumn, RoomColumnCount };

// Compares two texts of a column: letters a to z count as A to Z, every other character by its
// code; a text that begins another comes first. Negative, zero or positive.
int CompareRoomTexts(QStringView a, QStringView b);

// One listed room: name, user count and description, each exactly as the server sent it. The
// three are kept in one text, so that a listing of 100 000 rooms costs one allocation a room.
class TRoomRow {
public:
    TRoomRow() = default;
    TRoomRow(QStringView name, QStringView users, QStringView description);
    QStringView Text(int column) const;

private:
    QString texts_;                   // name, users and description, one after the other
    std::array<qsizetype, 2> ends_{}; // where the name and the users end
};

// The rows of the rooms list, held in one vector; the view asks for the few it shows.
class TRoomListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TRoomListModel(QIcon roomIcon, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    const TRoomRow& Row(int row) const { return rows_[static_cast<size_t>(row)]; }
    void Clear();
    // Appends `rows` after the last row, in their order.
    void Append(std::vector<TRoomRow>&& rows);
    // Puts the rows in ascending or descending order of one column's texts; rows that compare
    // equal keep their order (stable). The selection follows.
    void StableSort(int column, Qt::SortOrder order = Qt::AscendingOrder);

private:
    std::vector<TRoomRow> rows_;
    QIcon roomIcon_;
};
