#pragma once
// The main window: composition root of the program. It owns the list of networks, the panes, the
// tab row with a group of tabs per network, the menus, the tray icon and the dialogs; it shows
// what the networks report (it is their view) and passes on what the user does.

#include "ErrorLog.h"
#include "InputHistory.h"
#include "Network.h"
#include "ServerList.h"
#include "ServerLogins.h"
#include "StartupServers.h"
#include "TypedCommands.h"

#include <QHash>
#include <QIcon>
#include <QMainWindow>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QActionGroup;
class QButtonGroup;
class QFrame;
class QLabel;
class QMenu;
class QSystemTrayIcon;
class QTextEdit;
class QToolBar;
class QToolButton;
class TLoginForm;
class TNewServerForm;
class TOptionsForm;
class TPrivateFrame;
class TRoomsForm;
class TRoomFrame;
class TServersForm;
class TStatusFrame;

namespace platform {
class Desktop;
class DesktopNotifier;
class Dialogs;
class SoundPlayer;
} // namespace platform

class TMainForm : public QMainWindow, private TNetworkView {
    Q_OBJECT
public:
    TMainForm(const QString& programFolder, platform::Dialogs& dialogs,
              platform::SoundPlayer& sounds, platform::Desktop& desktop, QWidget* parent = nullptr);
    ~TMainForm() override;

    // Creates the dialogs the window needs before it shows: the options dialog, which loads the
    // settings and fills the panes (fonts, colours, welcome text). The connect, rooms, server
    // browser and add-server dialogs are created together when one of them is first needed.
    void CreateStartupDialogs();
    // Creates every dialog at once, the server dialogs first, after the window itself.
    void CreateDialogs();

    // --- shared state ---
    QString ProgramFolder() const { return programFolder_; }
    const QString VersionTag = "V100a";

    // --- the networks ---
    // The network of the shown tab (at start, the one network there is).
    TNetwork& Net() { return *shown_; }
    const TNetwork& Net() const { return *shown_; }
    // Every network, in the order of the tab row's groups.
    const std::vector<std::unique_ptr<TNetwork>>& Networks() const { return networks_; }
    // The network a connect to `host` and `port` goes to: the one of that server; else the shown
    // one when it has never connected (or holds nothing but its status view and is idle); else a
    // new one beside the others.
    TNetwork& NetworkFor(const QString& host, quint16 port);
    TNetwork* FindNetwork(const QString& host, quint16 port) const; // of that server, if any
    // The shown network when a connect elsewhere may take it over: the first network, idle, that
    // never connected or holds nothing but its status view.
    TNetwork* ReusableNetwork() const;
    QString NetworkNames() const; // "a, b and c"
    // The name a network is shown by: its name, with its port when another has the same.
    QString NetworkCaption(const TNetwork& network) const;
    // Ends the network's connection, closes its tabs and deletes its logs; the last network is
    // never closed. After a question unless `ask` is false.
    bool CloseNetwork(TNetwork& network, bool ask = true);

    // --- output and services ---
    void AppendErrorLog(const QString& message) noexcept { errorLog_.AppendErrorLog(message); }
    void DoSound(int number) override; // 1 to 5; any other number plays nothing
    TOptionsForm* OptionsForm() const { return optionsForm_; }
    // Notifications go to `notifier` (the desktop's service) from now on; without one, to the
    // tray. Choosing one opens its conversation.
    void SetDesktopNotifier(platform::DesktopNotifier* notifier);

    // --- handlers ---
    void GoConnectBtnClick(); // connects the shown network, or ends its connection
    void GoConnect();
    // The connect dialog, whatever the shown network is doing: a server not connected yet gets a
    // network of its own.
    void ConnectAnother1Click();
    // Connects to a server named by an irc:// or ircs:// link: at once with the default nickname,
    // or through the connect dialog, filled in, when there is none.
    void ConnectToLink(const QString& host, quint16 port, const QString& channel, bool tls = false);
    // A link that a later start of the program handed over: the window asks before it connects.
    void OfferLink(const QString& text);
    // Connects the favourites marked to connect at start, each on a network of its own.
    void ConnectAtStart();
    void GoDisconnect();     // of the shown network; safe in any state
    void ToolButton2Click(); // Favorites
    void ToolButton1Click(); // Servers
    void AddtoFavorites1Click();
    void AddNewIRCServer1Click();
    static QString QuitReason(); // the quit message the settings start with
    void OptionsBtnClick();
    // The connect dialog starts with the server and port of the last connection.
    void OfferLastServer();
    void TrayIconDblClick();
    void Close1Click();
    void Close2Click();
    void About1Click();
    void NorvaleSoftware1Click();
    void SoftwareDownloads1Click();
    void FormDestroy();

    // --- conversations: tabs and switching ---
    void StatusToolBtnClick(QToolButton* tab);     // every tab's click: shows its conversation
    void OpenConversationTab(const QString& name); // of the shown network
    // The tab of conversation `name` of the shown network; null when none.
    QToolButton* FindConversationTab(const QString& name);
    // The status tab of a network.
    QToolButton* StatusTab(const TNetwork& network) const;
    // The tabs as the row shows them, left to right, the status tabs included.
    QList<QToolButton*> TabsInRowOrder() const;
    void ShowNextTab(int step);   // +1 the tab to the right, -1 to the left, around the ends
    void ShowTabAt(int position); // the tab at that place in the row, counted from 0
    // The record of a tab's conversation, and its network; null for a button that is no tab.
    TConversationTab* TabRecord(QToolButton* tab);
    TNetwork* TabNetwork(QToolButton* tab) const;
    QToolButton* TabButton(const TNetwork& network, const TConversationTab& tab) const;
    void PrivateFlashTimerTimer();
    // Shows the newest lines of the shown network's panes at once (as a pause in a flood does).
    void ShowWaitingLines() { shown_->ShowWaitingLines(); }

    void GoRoomsBtnClick();
    void SearchRooms(const QString& text); // the rooms dialog, searched for `text`
    void JoinRoom(const QString& room, const QString& key) { shown_->JoinRoom(room, key); }

    // --- pane commands ---
    void RoomSendBtnClick();
    void PrivateSendBtnClick();
    void StatusSendBtnClick();
    void LeaveBtnClick();
    void CloseBtnClick();
    void UserListDblClick();
    void ClearChatRoomText1Click();
    void ClearChatText1Click();
    void ClearStatusText2Click();
    void SaveChatRoomTextAs1Click();
    void SaveChatTextAs1Click();
    void SaveStatusTextAs1Click();
    void CloseNetworkClick(); // the shown network, after a question

    // A text of several lines pasted into a pane's input box: each line goes as if typed there,
    // after a question when there are many. False when nothing was sent.
    bool SendPastedLines(ConversationKind kind, const QString& text);
    static constexpr int kPastedLinesWithoutQuestion = 5;
    // The line a status view's input box answers plain text with.
    static const QString kCommandsOnlyLine;

    // --- Tools menu ---
    void SendRawServerMessage1Click();
    void ChangeUsernameNickname1Click();
    void NotAway1Click();
    void Away1Click();
    void ChangeNickname(const QString& nickname);
    bool CanSetAway(); // connected and not away yet; else says why
    void SetAway(const QString& message);

    // --- owned components ---
    TLoginForm* LoginForm = nullptr;
    TServersForm* ServersForm = nullptr;
    TNewServerForm* NewServerForm = nullptr;
    TRoomsForm* RoomsForm = nullptr;

    // --- controls ---
    QFrame* TopPanel = nullptr;
    QToolBar* MainToolBar = nullptr;
    QToolButton* GoConnectBtn = nullptr;
    QToolButton* ToolButton2 = nullptr; // Favorites
    QToolButton* ToolButton1 = nullptr; // Servers
    QToolButton* OptionsBtn = nullptr;
    QToolButton* GoRoomsBtn = nullptr;
    QToolButton* ToolButton6 = nullptr; // Users (hidden)
    QToolButton* ToolButton7 = nullptr; // Info (hidden)
    QToolBar* ToolBar = nullptr;        // the conversation tabs
    QToolButton* TabListBtn = nullptr;  // a menu of every tab, those the row has no room for too
    QButtonGroup* TabGroup = nullptr;   // one tab pressed at a time
    QToolButton* StatusToolBtn = nullptr;
    TStatusFrame* StatusFrame1 = nullptr;
    TRoomFrame* RoomFrame1 = nullptr;
    TPrivateFrame* PrivateFrame1 = nullptr;
    QLabel* StatusPanels[3] = {};     // 0 hint, 1 connection state, 2 conversation
    QLabel* SendQueueLabel = nullptr; // how many lines wait to be sent, while any do
    QWidget* SecurePanel = nullptr;   // while connected over TLS: a padlock and the protocol
    QLabel* SecureProtocol = nullptr;
    QLabel* LagPanel = nullptr; // the round trip of the last keep-alive PING
    QTimer* PrivateFlashTimer = nullptr;

    QMenu* File1 = nullptr;
    QAction* Connect1 = nullptr;
    QAction* ConnectAnother1 = nullptr; // the connect dialog while connected: one more network
    QAction* Rooms1 = nullptr;          // the Rooms button's twin
    QAction* Close2 = nullptr;
    QMenu* Favorites1 = nullptr;
    QAction* AddtoFavorites1 = nullptr;
    QAction* ViewFavorites1 = nullptr;
    QMenu* Servers1 = nullptr;
    QAction* AddNewIRCServer1 = nullptr;
    QAction* UpdateServerInfoOnline1 = nullptr;
    QAction* ViewIRCServers1 = nullptr;
    QMenu* ools1 = nullptr;
    QAction* ChangeUsernameNickname1 = nullptr;
    QMenu* SetAwayStatus1 = nullptr;
    QAction* NotAway1 = nullptr;
    QAction* Away1 = nullptr;
    QAction* SendRawServerMessage1 = nullptr;
    QMenu* Options1 = nullptr;
    QAction* SetOptions1 = nullptr;
    QMenu* Help1 = nullptr;
    QAction* About1 = nullptr;
    QAction* NorvaleSoftware1 = nullptr;
    QAction* SoftwareDownloads1 = nullptr;

    QSystemTrayIcon* TrayIcon = nullptr;
    QMenu* TrayMenu = nullptr;
    QAction* OpenIRCPathwick1 = nullptr;
    QAction* ShowConnectionAlerts1 = nullptr;
    QAction* ShowRoomAlerts1 = nullptr;
    QAction* ShowPrivateChatAlerts1 = nullptr;
    QAction* Close1 = nullptr;

protected:
    bool event(QEvent* e) override;

private:
    // --- the view of the networks (MainNetworkView.cpp) ---
    const TSettings* Settings() const override;
    const filters::TIgnoreList* IgnoreList() const override;
    const filters::THighlightWords* HighlightWords() const override;
    bool Shows(const TNetwork& network, ConversationKind kind, const QString& name) const override;
    QTextDocument* PaneDocument(ConversationKind kind) override;
    void ShowNewestLine(QTextDocument* document) override;
    void TabAdded(TNetwork& network, const TConversationTab& tab) override;
    void TabChanged(TNetwork& network, const TConversationTab& tab) override;
    void TabRemoved(TNetwork& network, int id) override;
    // Takes a tab's button out of the row and the group and deletes it.
    void RemoveTabButton(QToolButton* button);
    void ShowTab(TNetwork& network, int id) override;
    TShownUserList* ShownUserList(const TNetwork& network, const QString& room) override;
    TRoomListView* RoomList(const TNetwork& network) override;
    void StateChanged(TNetwork& network) override;
    void AlertMention(TNetwork& network, const QString& room, const QString& line) override;
    void AlertPrivateMessage(TNetwork& network, const QString& nickname,
                             const QString& line) override;
    // A line for the user while the window is not active, when the tray switch allows: to the
    // desktop's notification service, or else (or when it does not answer) a tray balloon.
    void TellDesktop(TNetwork& network, const QString& conversation, const QString& line,
                     const QAction* traySwitch);
    void ShowTrayAlert(const QString& network, const QString& conversation, const QString& line);
    void OpenNotifiedConversation(const QString& network, const QString& conversation);
    // Asks whether to trust (or newly trust) the certificate the server was refused for, unless
    // such a question is open already; the fingerprint to pin when the user says yes, else empty.
    QString AskToTrustCertificate(TNetwork& network, const EIdCertificateRejected& refusal,
                                  const QString& host, quint16 port) override;
    bool TrustQuestionOpen() const override { return trustQuestionOpen_; }
    QString PinnedCertificate(const QString& host, quint16 port) const override {
        return serverLogins_.Find(host, port).pin;
    }

    void BuildWindow();
    void PlaceWindow();
    void BuildMainToolBar();
    void BuildTabRow();
    void BindTabKeys();
    void BuildPanes();
    void BuildStatusBar();
    void BuildMainMenu();
    void BuildTray();
    void CreateOptionsForm();
    void MarkMisspeltWords();
    void CreateServerDialogs();
    void CreateServerDialogsOnce();
    // The server dialogs, created on first use.
    TLoginForm& Login();
    TRoomsForm& Rooms();
    TServersForm& Servers();
    TNewServerForm& NewServer();
    void BindServerCommands();
    // The networks (MainNetworks.cpp).
    TNetwork& AddNetwork(const QString& logFolder);
    // A network's logs: the program folder for the first, a folder of its own for the others.
    QString LogFolderFor(const QString& host, quint16 port) const;
    // The status tabs show their network's name while there are several networks.
    void ShowStatusTabCaptions();
    void ShowNetworkMarks(const TNetwork& network); // a disconnected network's tabs are greyed
    // What the window shows of the shown network: connect button, caption, panels, menus.
    void ShowNetworkState();
    // The connect dialog's fields, with the account and certificate kept for the server; the
    // user's choice of a certificate to trust is kept for it by then.
    TConnectionRequest RequestFromDialog();
    void ConnectWithDialogFields();
    void BrowseAndConnect(ServerListKind kind);
    bool SettingOn(const QString& key) const;
    QToolButton* AddTabButton(TNetwork& network, const TConversationTab& tab);
    void ShowTabState(const TNetwork& network, const TConversationTab& tab);
    void ShowTabPicture(const TNetwork& network, const TConversationTab& tab);
    void SetTabPicture(QToolButton* button, int image);
    void FillTabList(QMenu* menu);
    void ShowConversation(QToolButton* tab); // the switch, then the tab shown pressed
    void ShowNetwork(TNetwork& network);     // its status view's text in the status pane
    void LoadConversation(TNetwork& network, QTextEdit* output, const QString& name);
    bool IsRoomPaneShown() const;
    void BindPaneCommands();
    void SendFromPane(ConversationKind kind);
    void BindInputKeys();
    // The shown pane's conversation, by kind: the room, the private chat, or the status view.
    QString ShownName(ConversationKind kind) const;
    // A command typed in the pane of `conversation` (see TTypedCommands).
    void RunTypedCommand(ConversationKind kind, const QString& conversation,
                         const TTypedCommands::Reading& reading);
    // A line typed in a pane, as Send takes it: a command, or a message or action to `target`.
    void SendTyped(ConversationKind kind, const QString& target, const QString& typed, bool action);
    void ClearConversation(QTextEdit* output, const QString& name, const QString& question);
    void ClearConversationText(QTextEdit* output, const QString& name);
    void SavePaneTextAs(const QTextEdit* output, const QString& title, const QString& fileName,
                        const QString& logPrefix);
    bool CheckConnectedForTools();
    void ShowAwayMarks();
    void StatusFrame1Repaint();
    void OpenWebPage(const QString& path);
    // An address clicked in a pane: irc:// and ircs:// ones are offered as a connection, others
    // go to the desktop.
    void OpenLink(const QString& address);

    QString programFolder_;
    platform::Dialogs& dialogs_;
    platform::SoundPlayer& sounds_;
    platform::Desktop& desktop_;
    TErrorLog errorLog_;
    std::vector<std::unique_ptr<TNetwork>> networks_; // in the order of their groups
    TNetwork* shown_ = nullptr;                       // the network of the shown tab
    // Tab buttons by network and tab id, and the other way round.
    QHash<const TNetwork*, QHash<int, QToolButton*>> tabButtons_;
    struct TabKey {
        TNetwork* network = nullptr;
        int id = 0;
    };
    QHash<QToolButton*, TabKey> tabKeys_;
    QHash<const TNetwork*, QAction*> groupStarts_;  // the separator before each group but the first
    QHash<int, QIcon> tabPictures_;                 // by picture index, drawn once
    bool flashPhase_ = false;                       // shared by the flashing tabs
    std::unique_ptr<TShownUserList> shownUserList_; // the room pane's list, as the networks see it
    std::unique_ptr<TRoomListView> roomList_;       // the rooms dialog, as the networks see it
    const TNetwork* listingNetwork_ = nullptr;      // whose rooms the rooms dialog lists
    QString pendingDescription_;                    // of the server list entry a connect comes from
    TInputHistory inputHistory_;                    // lines sent from the input boxes
    platform::DesktopNotifier* notifier_ = nullptr; // the desktop's service, when one is given
    TOptionsForm* optionsForm_ = nullptr;           // a child of the window, deleted with it
    std::unique_ptr<TServerListFiles> serverLists_;
    TServerLogins serverLogins_{programFolder_};     // accounts, certificates and pins per server
    TStartupServers startupServers_{programFolder_}; // favourites that connect at start
    bool trustQuestionOpen_ = false; // the user is asked whether to trust a certificate
};
