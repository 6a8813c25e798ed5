// The main window's tool bars, tab row, panes and status bar.
#include "MainUnit.h"

#include "Icons.h"
#include "PaneParts.h"
#include "PrivateFrameUnit.h"
#include "ProgramColours.h"
#include "RoomFrameUnit.h"
#include "StatusFrameUnit.h"
#include "UserList.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

namespace {

QFont BoldTahoma(int points) {
    QFont font("Tahoma", points);
    font.setBold(true);
    return font;
}

QToolButton* AddMainButton(QToolBar* bar, const QString& name, const QString& caption,
                           icons::Picture picture) {
    auto* button = new QToolButton(bar);
    button->setObjectName(name);
    button->setText(caption);
    button->setIcon(icons::Make(picture));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setMinimumSize(76, 47);
    button->setAutoRaise(true);
    button->setFont(BoldTahoma(10)); // the bar's style sheet stops the font reaching its buttons
    bar->addWidget(button);
    return button;
}

// A status bar panel that keeps its width while there is room and gives way, down to a sliver,
// when the window is narrower than the panels together.
class TStatusPanel : public QLabel {
public:
    TStatusPanel(const QString& text, int width, QWidget* parent)
        : QLabel(text, parent), width_(width) {
        setTextFormat(Qt::PlainText); // the panels show room names and hints that name them
        setSizePolicy(width > 0 ? QSizePolicy::Maximum : QSizePolicy::Expanding,
                      QSizePolicy::Preferred);
    }
    QSize sizeHint() const override {
        return {width_ > 0 ? width_ : QLabel::sizeHint().width(), QLabel::sizeHint().height()};
    }
    // The panel without a width of its own shows the conversation's name: the fixed panels give
    // way first, so that the name stays readable (a very long one is still cut).
    QSize minimumSizeHint() const override {
        const int narrowest =
            width_ > 0 ? kNarrowest : std::min(QLabel::sizeHint().width(), kNameWidest);
        return {narrowest, QLabel::sizeHint().height()};
    }

private:
    static constexpr int kNarrowest = 24;
    static constexpr int kNameWidest = 160;
    int width_;
};

} // namespace

void TMainForm::BuildMainToolBar() {
    // The central widget holds one vertical column with no margins or spacing: this banner first,
    // then the tab row and panes that BuildTabRow and BuildPanes append to
    // centralWidget()->layout(). This must therefore run before either of them, and BuildPanes
    // casts that layout back to QVBoxLayout.
    auto* central = new QWidget(this);
    central->setObjectName("ClientArea");
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setCentralWidget(central);

    TopPanel = new QFrame(central);
    TopPanel->setObjectName("TopPanel");
    // The selector names TopPanel itself, so the banner colour is not cascaded onto the frames and
    // widgets inside it.
    TopPanel->setStyleSheet(
        QString("QFrame#TopPanel { background: %1; }").arg(platform::kBannerColour));
    auto* topLayout = new QVBoxLayout(TopPanel);
    topLayout->setContentsMargins(5, 5, 5, 5);
    layout->addWidget(TopPanel);

    MainToolBar = new QToolBar(TopPanel);
    MainToolBar->setObjectName("MainToolBar");
    MainToolBar->setMovable(false);
    MainToolBar->setIconSize(QSize(24, 24));
    MainToolBar->setFont(BoldTahoma(10));
    // The gradient runs from the banner colour at the top to white at the bottom. The #MainToolBar
    // selector keeps the rule to this bar alone.
    MainToolBar->setStyleSheet("QToolBar#MainToolBar { border: none; background: "
                               "qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 " +
                               QString(platform::kBannerColour) +
                               ", "
                               "stop:1 white); }");
    topLayout->addWidget(MainToolBar);

    GoConnectBtn =
        AddMainButton(MainToolBar, "GoConnectBtn", "  Connect  ", icons::Picture::Connect);
    panes::SetHint(GoConnectBtn, "Connect to Server | Click to connect to selected IRC Server.");
    ToolButton2 = AddMainButton(MainToolBar, "ToolButton2", "Favorites", icons::Picture::Favorites);
    ToolButton1 = AddMainButton(MainToolBar, "ToolButton1", "Servers", icons::Picture::Servers);
    OptionsBtn = AddMainButton(MainToolBar, "OptionsBtn", "Options", icons::Picture::Options);
    GoRoomsBtn = AddMainButton(MainToolBar, "GoRoomsBtn", "Rooms", icons::Picture::Rooms);
    // Rooms starts disabled, like the Rooms menu item.
    GoRoomsBtn->setEnabled(false);
    MainToolBar->addSeparator()->setObjectName("ToolButton4");
    // "Users" and "Info" have no behaviour: present, disabled and hidden.
    for (auto [button, name, caption, picture] :
         {std::tuple{&ToolButton6, "ToolButton6", "Users", icons::Picture::Users},
          std::tuple{&ToolButton7, "ToolButton7", "Info", icons::Picture::Info}}) {
        *button = AddMainButton(MainToolBar, name, caption, picture);
        (*button)->setEnabled(false);
        // addWidget wraps each button in an action, and a tool bar shows or hides its items
        // through those actions. So the loop finds the action whose widget is this button and
        // hides the action, not the button.
        for (QAction* action : MainToolBar->actions()) {
            if (MainToolBar->widgetForAction(action) == *button) {
                action->setVisible(false);
            }
        }
    }

    // Options is the only main button wired here; Set Options in the menu reaches the same
    // handler.
    connect(OptionsBtn, &QToolButton::clicked, this, &TMainForm::OptionsBtnClick);
}

void TMainForm::BuildTabRow() {
    // The row sits below the banner. The tab bar gets stretch 1 and so all the width, and the list
    // button is pinned at the right end.
    auto* row = new QWidget(centralWidget());
    row->setObjectName("TabRow");
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(0);
    ToolBar = new QToolBar(row);
    ToolBar->setObjectName("ToolBar");
    ToolBar->setMovable(false);
    ToolBar->setIconSize(QSize(16, 16));
    ToolBar->setFont(BoldTahoma(10));
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    rowLayout->addWidget(ToolBar, 1);
    // Every tab stays in reach however many there are: the row's end offers a list of them all.
    TabListBtn = new QToolButton(row);
    TabListBtn->setObjectName("TabListBtn");
    TabListBtn->setArrowType(Qt::DownArrow);
    TabListBtn->setAutoRaise(true);
    // InstantPopup opens the menu on the first click, since the button has no action of its own.
    TabListBtn->setPopupMode(QToolButton::InstantPopup);
    panes::SetHint(TabListBtn, "All Tabs");
    auto* tabList = new QMenu(TabListBtn);
    tabList->setObjectName("TabListMenu");
    TabListBtn->setMenu(tabList);
    // The list is rebuilt each time just before the menu opens, so it matches the tabs of that
    // moment.
    connect(tabList, &QMenu::aboutToShow, this, [this, tabList] { FillTabList(tabList); });
    rowLayout->addWidget(TabListBtn);
    centralWidget()->layout()->addWidget(row);

    // The exclusive group keeps one tab checked at a time: checking a tab unchecks the previous
    // one.
    TabGroup = new QButtonGroup(this);
    TabGroup->setObjectName("TabGroup");
    TabGroup->setExclusive(true);

    StatusToolBtn = new QToolButton(ToolBar);
    StatusToolBtn->setObjectName("StatusToolBtn");
    StatusToolBtn->setText("Status");
    StatusToolBtn->setIcon(icons::Make(icons::Picture::Status));
    StatusToolBtn->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    StatusToolBtn->setCheckable(true);
    StatusToolBtn->setMinimumWidth(70);
    StatusToolBtn->setAutoRaise(true);
    panes::SetHint(StatusToolBtn, "View Status Information");
    TabGroup->addButton(StatusToolBtn);
    ToolBar->addWidget(StatusToolBtn);
    // The status tab is checked because BuildPanes leaves the status pane as the one shown.
    StatusToolBtn->setChecked(true);
    // The first network's status tab: the window's from the start (see AddNetwork).
    QToolButton* first = StatusToolBtn;
    connect(first, &QToolButton::clicked, this, [this, first] { StatusToolBtnClick(first); });
    BindTabKeys();
}

void TMainForm::BuildPanes() {
    // Each pane gets stretch 1, and hidden widgets take no room in a layout, so the one visible
    // pane fills the height below the tab row.
    auto* layout = static_cast<QVBoxLayout*>(centralWidget()->layout());
    StatusFrame1 = new TStatusFrame(centralWidget());
    RoomFrame1 = new TRoomFrame(centralWidget());
    PrivateFrame1 = new TPrivateFrame(centralWidget());
    for (QWidget* pane : {static_cast<QWidget*>(StatusFrame1), static_cast<QWidget*>(RoomFrame1),
                          static_cast<QWidget*>(PrivateFrame1)}) {
        layout->addWidget(pane, 1);
    }
    StatusFrame1->Image1->setPixmap(icons::Make(icons::Picture::Status).pixmap(26, 26));
    RoomFrame1->Image1->setPixmap(icons::Make(icons::Picture::Room).pixmap(32, 32));
    PrivateFrame1->Image1->setPixmap(icons::Make(icons::Picture::PrivateNormal).pixmap(28, 34));
    // Exactly one pane is visible: the status view at start.
    RoomFrame1->hide();
    PrivateFrame1->hide();

    // The timer fires every 500 ms from start for the window's life, whether or not anything is
    // flashing.
    PrivateFlashTimer = new QTimer(this);
    PrivateFlashTimer->setObjectName("PrivateFlashTimer");
    PrivateFlashTimer->setInterval(500);
    connect(PrivateFlashTimer, &QTimer::timeout, this, &TMainForm::PrivateFlashTimerTimer);
    PrivateFlashTimer->start();
}

void TMainForm::BuildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName("StatusBar");
    bar->setSizeGripEnabled(true);
    // The QLabel rule gives every label in the bar a border, including the panels, the lag panel
    // and the send queue label. SecurePanel's own rule clears it again for its inner labels.
    bar->setStyleSheet("QStatusBar { background: rgb(255, 251, 240); }"
                       "QStatusBar::item { border: none; }"
                       "QLabel { border: 1px solid rgb(200, 196, 186); padding: 0 3px; }");
    const QString texts[3] = {"Ready", "Disconnected", ""};
    const int widths[3] = {300, 250, 0};
    // Three panels: 300 and 250 pixels with stretch 0, then the name panel with width 0 and
    // stretch 1, which takes whatever room is left.
    for (int i = 0; i < 3; ++i) {
        StatusPanels[i] = new TStatusPanel(texts[i], widths[i], bar);
        StatusPanels[i]->setObjectName(QString("StatusPanel%1").arg(i));
        bar->addWidget(StatusPanels[i], widths[i] > 0 ? 0 : 1);
    }
    // Shown while the connection is secure: a padlock and the protocol, the cipher as its hint.
    SecurePanel = new QFrame(bar);
    SecurePanel->setObjectName("SecurePanel");
    // Without this, the padlock and protocol labels would each get the bar's label border. With it
    // they share one border drawn around the whole frame.
    SecurePanel->setStyleSheet("#SecurePanel { border: 1px solid rgb(200, 196, 186); }"
                               "#SecurePanel QLabel { border: none; padding: 0; }");
    auto* padlock = new QLabel(SecurePanel);
    padlock->setObjectName("SecureIcon");
    // The padlock's side is the font's line height, so the icon is as tall as the protocol text
    // beside it.
    const int side = SecurePanel->fontMetrics().height();
    padlock->setPixmap(icons::Make(icons::Picture::Padlock).pixmap(side, side));
    SecureProtocol = new QLabel(SecurePanel);
    SecureProtocol->setObjectName("SecureProtocol");
    SecureProtocol->setTextFormat(Qt::PlainText);
    auto* layout = new QHBoxLayout(SecurePanel);
    layout->setContentsMargins(3, 0, 3, 0);
    layout->setSpacing(3);
    layout->addWidget(padlock);
    layout->addWidget(SecureProtocol);
    // Permanent widgets sit at the bar's right end and are not covered by temporary status
    // messages.
    bar->addPermanentWidget(SecurePanel);
    SecurePanel->hide();
    // The lag panel is a fixed panel of 80 pixels, so it too can narrow to 24 when the window is
    // tight.
    LagPanel = new TStatusPanel(QString(), 80, bar);
    LagPanel->setObjectName("LagPanel");
    bar->addPermanentWidget(LagPanel);
    LagPanel->hide(); // shown while connected
    SendQueueLabel = new QLabel(bar);
    SendQueueLabel->setObjectName(QStringLiteral("SendQueueLabel"));
    SendQueueLabel->hide();
    bar->addPermanentWidget(SendQueueLabel);
}
