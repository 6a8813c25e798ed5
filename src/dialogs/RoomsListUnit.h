#pragma once
// The rooms dialog: the server's list of chat rooms with their user counts and descriptions,
// from which the user joins a room, creates one, lists again or searches the server's list.
// Created once and kept hidden between openings; every opening starts a new listing. The main
// window's raw line handler feeds the server's reply in through BeginRoomList, AddRoomRow,
// StepRoomListProgress and EndRoomList, also while the dialog is hidden.

#include "RoomListModel.h"

#include <QDialog>
#include <QPoint>
#include <QString>
#include <QStringView>
#include <array>
#include <functional>
#include <vector>

class QTableView;
class QTimer;
class QToolBar;
class QToolButton;
class TMarqueeBar;

namespace platform {
class Dialogs;
}

class TRoomsForm : public QDialog {
    Q_OBJECT
public:
    // `sendLine` writes a line to the server; `joinChannel` joins a room by name (with no key).
    TRoomsForm(platform::Dialogs& dialogs, std::function<void(const QString&)> sendLine,
               std::function<void(const QString&)> joinChannel, QWidget* parent = nullptr);

    // Handlers of the dialog and its controls.
    void FormShow();
    void JoinBtnClick();
    void NewBtnClick();
    void RefreshBtnClick();
    void SearchBtnClick();
    // The next opening searches the server's list for `text` instead of listing every room.
    void SearchOnOpen(const QString& text) { searchOnOpen_ = text; }
    void CloseBtnClick();
    void RoomListViewColumnClick(int column);
    // The comparison by which the rows are sorted (CompareRoomTexts).
    static int RoomListViewCompare(QStringView a, QStringView b);

    // The server's reply to a listing.
    void BeginRoomList();
    void AddRoomRow(const QString& name, const QString& users, const QString& description);
    void StepRoomListProgress();
    void EndRoomList();

    // The texts of one column (0 name, 1 users, 2 description) in list order, rows still
    // waiting for the end of the listing included.
    QStringList RowTexts(int column) const;
    // Whether a listing was started (Refresh, Search or the server's reply) and has not ended.
    bool IsListing() const { return listing_; }

    QToolBar* ToolBar;
    QToolButton* JoinBtn;
    QToolButton* NewBtn;
    QToolButton* RefreshBtn;
    QToolButton* SearchBtn;
    QToolButton* CloseBtn;
    QTableView* RoomListView;
    TMarqueeBar* ProgressBar;

    // Index of the column the rows were last sorted by, and in which order.
    int SortColumn = 0;
    Qt::SortOrder SortOrder = Qt::AscendingOrder;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Search(const QString& text);
    void BuildListView();
    void SetButtonsEnabled(bool enabled);
    void RemoveAllRows();
    // Moves the rows gathered during a listing into the model and fits the columns to them.
    void ShowWaitingRows();
    void FitColumns(const std::vector<TRoomRow>& added);
    void ApplyColumnWidths();
    void FillDescriptionColumn();
    int CellMargins() const;
    void KeepColumnWithinLimits(int column, int newSize);
    void SetHoveredRow(int row);
    void SelectRowUnderPointer();
    void RedrawNow();
    void CloseAndJoin(const QString& room);

    platform::Dialogs& dialogs_;
    std::function<void(const QString&)> sendLine_;
    std::function<void(const QString&)> joinChannel_;
    TRoomListModel* model_;
    std::vector<TRoomRow> waiting_;
    bool listing_ = false;
    QString searchOnOpen_;    // the search the next opening makes, if any
    bool gathering_ = false;  // between BeginRoomList and EndRoomList
    bool sortChosen_ = false; // the user has clicked a column
    std::array<int, RoomColumnCount> fitWidths_{};
    int hoveredRow_ = -1;
    QPoint restingPoint_;
    QTimer* hoverTimer_ = nullptr;
};
