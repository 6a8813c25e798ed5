/*
 * Shows a chat server's rooms in a table and lets the user join a room, create one, list the rooms
 * again or search them. Refresh and Search send a LIST line through sendLine_, and the reply comes
 * back through BeginRoomList, AddRoomRow and EndRoomList. Between Begin and End, rows collect in
 * waiting_ and reach the model in one batch through ShowWaitingRows, which also fits the column
 * widths; the user's chosen sort is then applied again. An event filter on the list tracks the
 * pointer into hoveredRow_, which the hot-track delegate reads by reference, and starts a timer
 * that selects a row under a resting pointer. Every join path (button, Enter, double-click) goes
 * through JoinBtnClick to CloseAndJoin.
 */
#include "RoomsListUnit.h"

#include "DialogParts.h"
#include "Dialogs.h"
#include "ProgramColours.h"
#include "RoomListModel.h"
#include "RoomsListParts.h"
#include "TextCodec.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// The caption in use while a listing runs is kUpdatingCaption; EndRoomList puts this one back.
const QString kCaption = QStringLiteral("Chat Rooms");
const QString kUpdatingCaption = QStringLiteral("Chat Rooms - Updating...");

// Widths of the columns: the name and the description fit their texts, the name within its
// limits; the user count has a fixed start width. The user may resize within the limits.
constexpr int kNameMinWidth = 100;
constexpr int kNameMaxWidth = 200;
constexpr int kUsersWidth = 60;
constexpr int kUsersMinWidth = 20;
constexpr int kUsersMaxWidth = 80;
constexpr int kDescriptionMinWidth = 20;
// A column is fitted to the longest texts (by characters) of a batch of rows rather than to all
// of them: measuring every text of a 100 000-room listing costs far more than it can change.
constexpr size_t kFitSample = 32;

// The number of steps the marquee block takes along the bar before it starts over.
constexpr int kProgressMax = 200;
// A row under a pointer resting this long becomes selected.
constexpr int kHoverSelectMs = 10000;

// Some servers put the room's modes before its topic, as in "[+nt] topic"; they are no part of
// the description.
QString WithoutChannelModes(const QString& description) {
    // A mode list starts the text, and the space after it is dropped too; for example "[+nt] fish
    // talk" matches "[+nt] " (6 characters), leaving "fish talk", and "[+l 50]" alone leaves an
    // empty description.
    static const QRegularExpression modes(QStringLiteral(R"(^\[\+[A-Za-z]*(?: [^\]]*)?\](?: |$))"));
    const QRegularExpressionMatch match = modes.match(description);
    return match.hasMatch() ? description.mid(match.capturedLength()) : description;
}

QToolButton* AddRoomsButton(QToolBar* bar, const char* name, const QString& caption,
                            const QString& hint, const QIcon& icon) {
    // The standard-pixmap argument is replaced at once by the drawn picture, and the fixed size
    // gives the five toolbar buttons one size.
    QToolButton* button = AddToolButton(bar, name, caption, hint, QStyle::SP_CustomBase);
    button->setIcon(icon);
    button->setFixedSize(74, 47);
    return button;
}

} // namespace

// ---- the dialog ----

TRoomsForm::TRoomsForm(platform::Dialogs& dialogs, std::function<void(const QString&)> sendLine,
                       std::function<void(const QString&)> joinChannel, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      dialogs_(dialogs), sendLine_(std::move(sendLine)), joinChannel_(std::move(joinChannel)),
      model_(new TRoomListModel(roomspictures::Make(roomspictures::Picture::Room), this)) {
    setObjectName(QStringLiteral("RoomsForm"));
    setWindowTitle(kCaption);
    setModal(true);
    // The selector names the dialog's own class, so only the dialog's background turns white, not
    // its children.
    setStyleSheet(QStringLiteral("TRoomsForm { background: white; }"));

    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setMovable(false);
    ToolBar->setIconSize(QSize(24, 24));
    ToolBar->setStyleSheet(QStringLiteral("QToolBar#ToolBar { border: none; background: "
                                          "qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, "
                                          "stop:1 white); }")
                               .arg(platform::kBannerColour));
    // The captions' underlined letters press the buttons with Alt.
    JoinBtn = AddRoomsButton(ToolBar, "JoinBtn", QStringLiteral("&Join Room"),
                             QStringLiteral("Join The Selected Room"),
                             roomspictures::Make(roomspictures::Picture::Join));
    NewBtn = AddRoomsButton(ToolBar, "NewBtn", QStringLiteral("&New Room"),
                            QStringLiteral("Create A New Room"),
                            roomspictures::Make(roomspictures::Picture::New));
    RefreshBtn = AddRoomsButton(ToolBar, "RefreshBtn", QStringLiteral("&Refresh"),
                                QStringLiteral("List The Rooms Again"),
                                roomspictures::Make(roomspictures::Picture::Refresh));
    SearchBtn = AddRoomsButton(ToolBar, "SearchBtn", QStringLiteral("&Search"),
                               QStringLiteral("Search The Server's Rooms"),
                               roomspictures::Make(roomspictures::Picture::Search));
    CloseBtn = AddRoomsButton(ToolBar, "CloseBtn", QStringLiteral("&Close"),
                              QStringLiteral("Close The Room List"),
                              roomspictures::Make(roomspictures::Picture::Close));

    // The mouse handling restarts this single-shot timer on every move, so it fires only after the
    // pointer has rested for kHoverSelectMs.
    hoverTimer_ = new QTimer(this);
    hoverTimer_->setObjectName(QStringLiteral("HoverTimer"));
    hoverTimer_->setSingleShot(true);
    hoverTimer_->setInterval(kHoverSelectMs);
    connect(hoverTimer_, &QTimer::timeout, this, &TRoomsForm::SelectRowUnderPointer);

    // This must run after model_ exists (set in the initialiser list) and before the layout adds
    // RoomListView.
    BuildListView();
    ProgressBar = new TMarqueeBar(kProgressMax, this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar);
    layout->addWidget(RoomListView, 1);
    layout->addWidget(ProgressBar);
    setMinimumSize(300, 200);
    resize(574, 433);

    connect(JoinBtn, &QToolButton::clicked, this, &TRoomsForm::JoinBtnClick);
    connect(NewBtn, &QToolButton::clicked, this, &TRoomsForm::NewBtnClick);
    connect(RefreshBtn, &QToolButton::clicked, this, &TRoomsForm::RefreshBtnClick);
    connect(SearchBtn, &QToolButton::clicked, this, &TRoomsForm::SearchBtnClick);
    connect(CloseBtn, &QToolButton::clicked, this, &TRoomsForm::CloseBtnClick);
}

void TRoomsForm::BuildListView() {
    RoomListView = new QTableView(this);
    RoomListView->setObjectName(QStringLiteral("RoomListView"));
    RoomListView->setModel(model_);
    // The delegate keeps a reference to hoveredRow_, so changing that member and repainting the
    // affected rows is enough to move the highlight.
    RoomListView->setItemDelegate(new THotTrackDelegate(hoveredRow_, RoomListView));
    RoomListView->setShowGrid(true);
    RoomListView->setGridStyle(Qt::SolidLine);
    RoomListView->setSelectionMode(QAbstractItemView::SingleSelection);
    RoomListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    RoomListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab moves on to the next control rather than from cell to cell.
    RoomListView->setTabKeyNavigation(false);
    RoomListView->setSortingEnabled(false);
    RoomListView->setWordWrap(false);
    RoomListView->setIconSize(QSize(16, 16));
    RoomListView->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Without tracking, the viewport gets MouseMove only while a button is held, and neither hot
    // tracking nor the hover timer would work.
    RoomListView->setMouseTracking(true);
    RoomListView->viewport()->setCursor(Qt::PointingHandCursor);
    // Two filters are needed: mouse, resize and leave events reach the viewport, while key presses
    // reach the view itself.
    RoomListView->viewport()->installEventFilter(this);
    RoomListView->installEventFilter(this); // Enter on a row joins it

    // The selection keeps its colours when the list loses the focus.
    QPalette palette = RoomListView->palette();
    for (auto role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    RoomListView->setPalette(palette);

    QHeaderView* rows = RoomListView->verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    // Rows are the font's height plus 4 pixels, never less than 18, and the user cannot resize
    // them.
    rows->setDefaultSectionSize(std::max(18, RoomListView->fontMetrics().height() + 4));

    QHeaderView* header = RoomListView->horizontalHeader();
    header->setSectionsClickable(true);
    // The arrow shows the order the user chose; there is none until a column is clicked.
    header->setSortIndicatorShown(true);
    // Column -1 shows no arrow; RoomListViewColumnClick sets a real column later.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    // The header's minimum applies to every column, so it is set to the smallest of the limits,
    // and KeepColumnWithinLimits enforces each column's own minimum and maximum.
    header->setMinimumSectionSize(kDescriptionMinWidth);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->resizeSection(RoomNameColumn, kNameMinWidth);
    header->resizeSection(RoomUsersColumn, kUsersWidth);
    // With fitWidths_ still all zero, this sets the starting widths: the name column's minimum and
    // a description column that fills the rest of the view.
    ApplyColumnWidths();
    connect(header, &QHeaderView::sectionClicked, this, &TRoomsForm::RoomListViewColumnClick);
    connect(header, &QHeaderView::sectionResized, this,
            [this](int column, int, int newSize) { KeepColumnWithinLimits(column, newSize); });
}

void TRoomsForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A window shown again after being minimised is not a new opening.
    if (!event->spontaneous())
        FormShow();
}

void TRoomsForm::FormShow() {
    // std::exchange hands over the pending search and clears it, so only one opening uses it; an
    // empty text makes Search list every room.
    Search(std::exchange(searchOnOpen_, QString()));
}

void TRoomsForm::SetButtonsEnabled(bool enabled) {
    // Close is left out so the dialog can still be closed while a listing runs.
    for (QToolButton* button : {JoinBtn, NewBtn, RefreshBtn, SearchBtn})
        button->setEnabled(enabled);
}

void TRoomsForm::RedrawNow() {
    // repaint draws at once, not later; the dialog is kept hidden between openings, so there is
    // nothing to draw then.
    if (isVisible())
        repaint();
}

void TRoomsForm::RefreshBtnClick() {
    listing_ = true;
    SetButtonsEnabled(false);
    // The rows are cleared before the LIST line goes out; BeginRoomList clears them again when the
    // reply starts.
    RemoveAllRows();
    setWindowTitle(kUpdatingCaption);
    RedrawNow();
    sendLine_(QStringLiteral("LIST"));
}

void TRoomsForm::SearchBtnClick() {
    const std::optional<QString> answer = dialogs_.AskText(
        this, QStringLiteral("Room Search"), QStringLiteral("Enter a Room Search String"), {});
    // Cancelling the question does nothing, while an empty or blank answer lists every room
    // through Search.
    if (answer)
        Search(*answer);
}

void TRoomsForm::Search(const QString& text) {
    // Searching for nothing lists every room.
    if (textcodec::TrimControls(text).isEmpty()) {
        RefreshBtnClick();
        return;
    }
    // Unlike Refresh, a search leaves the old rows and the caption in place until the reply's
    // BeginRoomList replaces them.
    listing_ = true;
    SetButtonsEnabled(false);
    RedrawNow();
    // The text goes out as typed: blanks around it are part of the pattern.
    sendLine_("LIST *" + text + "*");
}

void TRoomsForm::JoinBtnClick() {
    // With single selection of whole rows, there is at most one index, in the name column; its row
    // number picks the model row whose name is joined.
    const QModelIndexList selected = RoomListView->selectionModel()->selectedRows(RoomNameColumn);
    if (selected.isEmpty()) {
        dialogs_.ShowMessage(this, QStringLiteral("You Must Select A Room To Join!"));
        return;
    }
    CloseAndJoin(model_->Row(selected.first().row()).Text(RoomNameColumn).toString());
}

void TRoomsForm::NewBtnClick() {
    QString name = textcodec::TrimControls(dialogs_.InputQuery(
        this, QStringLiteral("Create New Room"),
        QStringLiteral("Enter a new Room Name below.  Note, Room names may be 3-15 chars and must "
                       "begin with #.  Some IRC servers do not allow the creation of New Rooms."),
        {}));
    // A cancelled, empty or blank answer leaves the dialog open.
    if (name.isEmpty())
        return;
    if (!name.startsWith(QLatin1Char('#')))
        name.prepend(QLatin1Char('#'));
    CloseAndJoin(name);
}

void TRoomsForm::CloseAndJoin(const QString& room) {
    const QString name = room; // the rows may change once the dialog has closed
    // Pending changes are painted, then accept closes the dialog with an Accepted result, and only
    // after that is joinChannel_ called.
    RedrawNow();
    accept();
    joinChannel_(name);
}

void TRoomsForm::CloseBtnClick() {
    reject();
}

// ---- the server's reply ----

void TRoomsForm::BeginRoomList() {
    listing_ = true;
    gathering_ = true;
    setWindowTitle(kUpdatingCaption);
    // The marquee starts from its first position for each reply.
    ProgressBar->setValue(0);
    RemoveAllRows();
    // The list is disabled until EndRoomList, which also keeps SelectRowUnderPointer from
    // selecting a row during a listing.
    RoomListView->setEnabled(false);
    SetButtonsEnabled(false);
    // The list is not redrawn until the reply ends: the rows wait outside it (AddRoomRow).
}

void TRoomsForm::StepRoomListProgress() {
    ProgressBar->Step();
}

void TRoomsForm::AddRoomRow(const QString& name, const QString& users, const QString& description) {
    // Each row of the reply moves the marquee one step, so the bar shows activity without any
    // count of the total.
    StepRoomListProgress();
    // The modes are stripped on arrival, so sorting, column fitting and RowTexts all see the
    // shortened description.
    waiting_.emplace_back(name, users, WithoutChannelModes(description));
    // During a reply the rows wait for its end, which puts them into the list all at once.
    if (!gathering_)
        ShowWaitingRows();
}

void TRoomsForm::EndRoomList() {
    // The order matters here: the rows go in first, then the sort covers them, and only then does
    // gathering_ end.
    ShowWaitingRows();
    // A new listing comes in the order the user chose for the last one.
    if (sortChosen_)
        model_->StableSort(SortColumn, SortOrder);
    gathering_ = false;
    RoomListView->setEnabled(true);
    setWindowTitle(kCaption);
    ProgressBar->setValue(0);
    SetButtonsEnabled(true);
    listing_ = false;
}

// ---- rows, columns and sorting ----

void TRoomsForm::RemoveAllRows() {
    // The waiting rows and the model rows are both dropped, and the fitted widths go back to zero,
    // so the columns shrink to their minimums until new rows are fitted.
    waiting_.clear();
    model_->Clear();
    fitWidths_ = {};
    ApplyColumnWidths();
    // Old row numbers no longer exist, so the hot-track highlight is cleared.
    SetHoveredRow(-1);
}

void TRoomsForm::ShowWaitingRows() {
    if (waiting_.empty())
        return;
    // The columns are fitted before the move, while waiting_ still holds the rows.
    FitColumns(waiting_);
    model_->Append(std::move(waiting_));
    // After the move, waiting_ is valid but unspecified; clearing it makes it empty for the next
    // batch.
    waiting_.clear();
}

void TRoomsForm::FitColumns(const std::vector<TRoomRow>& added) {
    const QFontMetrics rowFont = RoomListView->fontMetrics();
    // Only the name and description columns are fitted; the user count keeps its own width.
    for (size_t column : {size_t(RoomNameColumn), size_t(RoomDescriptionColumn)}) {
        std::vector<QStringView> longest;
        longest.reserve(added.size());
        for (const TRoomRow& row : added)
            longest.push_back(row.Text(int(column)));
        const size_t sample = std::min(kFitSample, longest.size());
        // The comparator orders longer texts first, so nth_element at index sample-1 puts the
        // sample longest texts (by character count, in any order) at the front; for example, with
        // 100 rows the first 32 are measured. With 32 or fewer rows, all of them are measured and
        // no partition is needed.
        if (sample > 0 && sample < longest.size()) {
            std::nth_element(longest.begin(), longest.begin() + std::ptrdiff_t(sample - 1),
                             longest.end(),
                             [](QStringView a, QStringView b) { return a.size() > b.size(); });
        }
        // The fitted width only grows across batches; only RemoveAllRows sets it back to zero.
        for (size_t i = 0; i < sample; ++i)
            fitWidths_[column] =
                std::max(fitWidths_[column], rowFont.horizontalAdvance(longest[i].toString()));
    }
    ApplyColumnWidths();
}

int TRoomsForm::CellMargins() const {
    // The focus frame's margin plus one on each side, plus one pixel when the grid is drawn; for
    // example, a style margin of 2 gives 2*(2+1)+1 = 7.
    return 2 * (RoomListView->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1) +
           RoomListView->showGrid();
}

void TRoomsForm::ApplyColumnWidths() {
    // The name column makes room for the room icon too.
    const int name =
        fitWidths_[RoomNameColumn] + CellMargins() + RoomListView->iconSize().width() + 4;
    RoomListView->horizontalHeader()->resizeSection(RoomNameColumn,
                                                    std::clamp(name, kNameMinWidth, kNameMaxWidth));
    FillDescriptionColumn();
}

void TRoomsForm::FillDescriptionColumn() {
    QHeaderView* header = RoomListView->horizontalHeader();
    // The description column shows at least its whole caption, and reaches the list's right edge
    // when its texts are shorter than that.
    const int caption =
        header->fontMetrics().horizontalAdvance(
            model_->headerData(RoomDescriptionColumn, Qt::Horizontal, Qt::DisplayRole).toString()) +
        2 * CellMargins();
    // This is the space from the column's left edge to the viewport's right edge; it can be
    // negative when the first columns are wider than the view, and then the other terms win.
    const int rest =
        RoomListView->viewport()->width() - header->sectionPosition(RoomDescriptionColumn);
    header->resizeSection(RoomDescriptionColumn,
                          std::max({fitWidths_[RoomDescriptionColumn] + CellMargins(), caption,
                                    rest, kDescriptionMinWidth}));
}

void TRoomsForm::KeepColumnWithinLimits(int column, int newSize) {
    struct Limits {
        int least, most;
    };
    // The limits are indexed by column in the order name, users, description; the description
    // column has no upper limit.
    static constexpr Limits limits[RoomColumnCount] = {{kNameMinWidth, kNameMaxWidth},
                                                       {kUsersMinWidth, kUsersMaxWidth},
                                                       {kDescriptionMinWidth, QWIDGETSIZE_MAX}};
    if (column < 0 || column >= RoomColumnCount)
        return;
    const int kept = std::clamp(newSize, limits[column].least, limits[column].most);
    if (kept != newSize)
        RoomListView->horizontalHeader()->resizeSection(column, kept);
}

void TRoomsForm::RoomListViewColumnClick(int column) {
    if (column < 0 || column >= RoomColumnCount)
        return;
    // A second click on the same column turns its order round.
    SortOrder = sortChosen_ && column == SortColumn && SortOrder == Qt::AscendingOrder
                    ? Qt::DescendingOrder
                    : Qt::AscendingOrder;
    SortColumn = column;
    sortChosen_ = true;
    RoomListView->horizontalHeader()->setSortIndicator(SortColumn, SortOrder);
    // Rows still waiting are moved in first, so the sort covers every row received so far.
    ShowWaitingRows();
    // The sort is stable, so rows with equal texts keep the order they had before.
    model_->StableSort(SortColumn, SortOrder);
}

int TRoomsForm::RoomListViewCompare(QStringView a, QStringView b) {
    return CompareRoomTexts(a, b);
}

QStringList TRoomsForm::RowTexts(int column) const {
    QStringList texts;
    // An out-of-range column is clamped: -1 reads the name column, and 5 reads the description
    // column.
    const size_t c = size_t(std::clamp(column, 0, RoomColumnCount - 1));
    texts.reserve(model_->rowCount() + qsizetype(waiting_.size()));
    // Model rows come first and waiting rows last, matching the order in which the waiting rows
    // will be appended.
    for (int row = 0; row < model_->rowCount(); ++row)
        texts << model_->Row(row).Text(int(c)).toString();
    for (const TRoomRow& row : waiting_)
        texts << row.Text(int(c)).toString();
    return texts;
}

// ---- the pointer over the list ----

bool TRoomsForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == RoomListView && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            JoinBtnClick();
            // Enter and Return are consumed so the view does not also act on them; any other key
            // goes on to the view.
            return true;
        }
        return false;
    }
    if (watched != RoomListView->viewport())
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseMove: {
        const QPoint point = static_cast<QMouseEvent*>(event)->position().toPoint();
        // rowAt gives -1 below the last row, which clears the highlight.
        SetHoveredRow(RoomListView->rowAt(point.y()));
        restingPoint_ = point;
        hoverTimer_->start();
        break;
    }
    case QEvent::Resize:
        // When the viewport changes size, the description column is stretched again to reach the
        // right edge.
        FillDescriptionColumn();
        break;
    case QEvent::Leave:
        SetHoveredRow(-1);
        hoverTimer_->stop();
        break;
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            JoinBtnClick();
            // Returning true stops the view's own double-click handling; other buttons fall
            // through to it.
            return true;
        }
        break;
    default:
        break;
    }
    return false;
}

void TRoomsForm::SetHoveredRow(int row) {
    if (row == hoveredRow_)
        return;
    const int before = hoveredRow_;
    hoveredRow_ = row;
    QWidget* viewport = RoomListView->viewport();
    // The old row's strip and the new row's strip are both repainted across the viewport's width,
    // so one loses the highlight and the other gains it; -1 stands for no row and is skipped.
    for (int changed : {before, row}) {
        if (changed >= 0)
            viewport->update(0, RoomListView->rowViewportPosition(changed), viewport->width(),
                             RoomListView->rowHeight(changed));
    }
}

void TRoomsForm::SelectRowUnderPointer() {
    if (!RoomListView->isEnabled())
        return;
    // This uses the point of the last mouse move, so it picks whatever row is there when the timer
    // fires.
    const QModelIndex index = RoomListView->indexAt(restingPoint_);
    if (index.isValid())
        RoomListView->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                                   QItemSelectionModel::Rows);
}
