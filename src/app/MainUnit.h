#pragma once
// The main window: composition root of the program. It owns the IRC engine, the panes, the tab
// row, the menus, the tray icon and the dialogs, and carries the handlers the program is known by.

#include "ConversationLogStore.h"
#include "Conversations.h"
#include "Ctcp.h"
#include "ErrorLog.h"
#include "EventQueue.h"
#include "IdIRC.h"
#include "InputHistory.h"
#include "JoinedRooms.h"
#include "KeepAlive.h"
#include "NicknameChoice.h"
#include "NicknameCompletion.h"
#include "ReconnectPlan.h"
#include "RegistrationWatch.h"
#include "Rejoin.h"
#include "RequestedJoins.h"
#include "RoomNames.h"
#include "SendQueue.h"
#include "ServerList.h"
#include "ServerLogins.h"
#include "ServerReplyBlocks.h"
#include "StrayRoomLines.h"
#include "TypedCommands.h"
#include "UiHandOff.h"
#include "WaitingLines.h"
#include "WireNames.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHash>
#include <QIcon>
#include <QMainWindow>
#include <QScopedValueRollback>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>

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
class Dialogs;
class SoundPlayer;
} // namespace platform

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    // Engine events waiting for the window before the reader is held back: a few seconds of work
    // at most, so a PING in a flood is still answered in time.
    static constexpr std::size_t kQueuedEventsLimit = 4096;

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
    QString CurrentNickname; // the nickname the server knows us by; empty until registered

    // --- output and services ---
    void AddStatusMessage(const QString& line); // a line from the server
    void AddStatusNotice(const QString& line);  // a line of the program's own
    void AppendErrorLog(const QString& message) noexcept { errorLog_.AppendErrorLog(message); }
    void DoSound(int number); // 1 to 5; any other number plays nothing
    TConversationLogStore& LogStore() { return logStore_; }
    TConversations& Conversations() { return conversations_; }
    const TServerFeatures& ServerFeatures() const { return features_; }
    TOptionsForm* OptionsForm() const { return optionsForm_; }

    // Runs `action` on the user-interface thread: at once when called there, otherwise queued
    // behind the events already handed over, so actions run in the order they were raised.
    void RunOnUiThread(std::function<void()> action);
    void DrainHandOff(); // runs handed-over events in order, for one short slice at a time
    // Forgets the events still queued: their connection has ended.
    void DropQueuedEvents();
    std::size_t QueuedEventCount() const { return events_.Size(); }
    // Writes the logs whose lines the panes have taken since the last write.
    void WriteWaitingLogs();
    // Gives the shown pane the lines waiting for it, laid out once for all of them; with
    // `newestOnly`, while a flood goes on, perhaps only the newest (see TWaitingLines).
    void ShowWaitingLines(bool newestOnly = false);
    void ShowWaitingStatusLines(bool newestOnly);
    // The handed-over events are all done: the shown pane shows its lines.
    void ShowCaughtUp();
    // Scrolls the pane that shows `document` to its last line.
    void ShowNewestLine(QTextDocument* document);

    // Binds an engine event to a handler that runs on the user-interface thread with copied,
    // converted arguments (see UiHandOff.h). A handler that throws is logged, never propagated.
    template <typename... EventArgs, typename Handler>
    void HandOff(std::function<void(EventArgs...)>& event, Handler handler) {
        event = [this, handler](EventArgs... args) {
            RunOnUiThread([handler, copied = std::make_tuple(handoff::ToUi(args)...)]() mutable {
                std::apply(handler, copied);
            });
        };
    }
    template <typename... EventArgs, typename... HandlerArgs>
    void HandOff(std::function<void(EventArgs...)>& event,
                 void (TMainForm::*handler)(HandlerArgs...)) {
        HandOff(event, [this, handler](auto&... args) { (this->*handler)(args...); });
    }
    // As above, for an event of a line from someone, some of whose arguments name rooms or
    // people (`Names` gives their positions): each name is noted in the connection's record of
    // names before the handler runs, so that it goes back to the server in the bytes it came in,
    // and the lines the handler writes carry the time the server gave the line, if any.
    template <typename... EventArgs, typename... HandlerArgs, std::size_t... Positions>
    void HandOff(std::function<void(EventArgs...)>& event,
                 void (TMainForm::*handler)(HandlerArgs...), handoff::NamesAt<Positions...>) {
        using Names = handoff::NamesAt<Positions...>;
        event = [this, handler](EventArgs... args) {
            [&]<std::size_t... I>(std::index_sequence<I...>) {
                RunOnUiThread(
                    [this, handler, when = IdIRC1->ServerTime(),
                     copied = std::make_tuple(handoff::ToUiAt<Names::Holds(I)>(args)...)] {
                        const QScopedValueRollback stamp(lineTime_, when);
                        std::apply(
                            [this, handler](const auto&... values) {
                                (this->*handler)(NotedName(values)...);
                            },
                            copied);
                    });
            }
            (std::index_sequence_for<EventArgs...>{});
        };
    }
    // The text of a name that arrived, noted in the record of names; other arguments as they are.
    const QString& NotedName(const handoff::WireName& name) {
        wireNames_.Note(name.text, name.windows1252);
        return name.text;
    }
    template <typename T> const T& NotedName(const T& value) { return value; }
    // The bytes that name a room or person to the server (see TWireNames).
    std::string NameBytes(const QString& name) const { return wireNames_.Bytes(name); }

    // --- handlers ---
    void GoConnectBtnClick();
    void GoConnect();
    // Connects to a server named by an irc:// or ircs:// link: at once with the default nickname,
    // or through the connect dialog, filled in, when there is none.
    void ConnectToLink(const QString& host, quint16 port, const QString& channel, bool tls = false);
    // A link that a later start of the program handed over: the window asks before it connects.
    void OfferLink(const QString& text);
    void GoDisconnect(); // safe in any state; ends the connection and resets the controls
    void DisconnectWithReason(const QString& reason); // GoDisconnect with the QUIT's reason
    void IdIRC1Status(TIdContext* ASender, TIdStatus AStatus, const QString& AStatusText);
    void IdIRC1Connected(TIdContext* Sender);
    void IdIRC1Disconnected(TIdContext* Sender);
    void IdIRC1ServerWelcome(TIdContext* ASender, const QStringList& AWelcomeInfo);
    // An account login at registration: its result in the status view.
    void IdIRC1Sasl(TIdContext*, TIdSaslOutcome AOutcome, const QString& AAccount,
                    const QString& AText);
    // How long the server may take to welcome us after the connect time-out has passed.
    qint64 RegistrationGraceMs = TRegistrationWatch::kGraceMs;
    bool WaitingForWelcome() const { return registrationWatch_.Running(); }
    // Staying connected: a lost connection is tried again, a silent one is found out.
    bool WaitingToReconnect() const { return reconnect_.Waiting(); }
    // For tests: the reconnect waits and the keep-alive run `factor` times faster than real
    // time, and the keep-alive's limits (in the same sped-up time) can be shortened.
    void SpeedUpConnectionTimers(int factor);
    void SetKeepAliveLimits(qint64 pingEveryMs, qint64 answerWithinMs);
    void ToolButton2Click(); // Favorites
    void ToolButton1Click(); // Servers
    void AddtoFavorites1Click();
    void AddNewIRCServer1Click();
    static QString QuitReason(); // the quit message the settings start with
    QString QuitMessage() const; // the one of the settings, or QuitReason() when it is empty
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
    void StatusToolBtnClick(QToolButton* tab); // every tab's click: shows its conversation
    void OpenConversationTab(const QString& name);
    QToolButton* FindConversationTab(const QString& name);
    // The tabs as the row shows them, left to right, the status tab included.
    QList<QToolButton*> TabsInRowOrder() const;
    void ShowNextTab(int step);   // +1 the tab to the right, -1 to the left, around the ends
    void ShowTabAt(int position); // the tab at that place in the row, counted from 0
    TConversationTab* TabRecord(QToolButton* tab);
    QToolButton* TabButton(const TConversationTab& tab) const { return tabButtons_.value(tab.id); }
    void PrivateFlashTimerTimer();

    // --- conversations: output ---
    void AddRoomMessage(const QString& room, const QString& nickname, const QString& text);
    void AddRoomAction(const QString& room, const QString& nickname, const QString& text);
    void AddRoomNotice(const QString& room, const QString& nickname, const QString& text);
    void AddPrivateMessage(const QString& name, const QString& nickname, const QString& text);
    void AddPrivateAction(const QString& name, const QString& nickname, const QString& text);
    void AddPrivateNotice(const QString& name, const QString& nickname, const QString& text);
    // A line for a room without a tab goes to the status view, a few a second (see
    // TStrayRoomLines), and to no log; returns false when the room has a tab.
    bool ShowStrayRoomLine(const QString& room, LineKind kind, const QString& nickname,
                           const QString& text);
    void ShowDroppedStrayLines();
    // How many private chats others may open; a message from a new sender past it goes to the
    // status view.
    int MostPrivateChats() const;

    // --- the shown room's user list ---
    void ShowRoomNames(const QString& room); // the list as the room's names are known
    // Asks the server for the room's names unless they are known or asked for already.
    void AskRoomNames(const QString& room);
    void AddRoomUser(const QString& room, const QString& nickname);
    void RemoveRoomUser(const QString& room, const QString& nickname);
    void ApplyUserModeChange(const QString& line);

    void GoRoomsBtnClick();
    void SearchRooms(const QString& text); // the rooms dialog, searched for `text`
    void JoinRoom(const QString& room, const QString& key);

    // --- pane commands ---
    void RoomSendBtnClick();
    void PrivateSendBtnClick();
    void LeaveBtnClick();
    void CloseBtnClick();
    void UserListDblClick();
    void ClearChatRoomText1Click();
    void ClearChatText1Click();
    void ClearStatusText2Click();
    void SaveChatRoomTextAs1Click();
    void SaveChatTextAs1Click();
    void SaveStatusTextAs1Click();

    // --- the send queue ---
    // Writes a line the user caused at the pace of the send queue; `sent` runs once the line is
    // written (its echo). A failed write is reported under `failureTag` and ends the connection.
    // A line too long for a server is cut, and the status view says so. With `ahead`, the line
    // goes before the user's waiting lines (an answer to someone else's request).
    void QueueLine(std::string line, const QString& failureTag, std::function<void()> sent = {},
                   bool ahead = false);
    std::size_t LinesWaitingToSend() const { return sendQueue_.Waiting(); }
    // A text of several lines pasted into a pane's input box: each line goes as if typed there,
    // after a question when there are many. False when nothing was sent.
    bool SendPastedLines(ConversationKind kind, const QString& text);
    static constexpr int kPastedLinesWithoutQuestion = 5;

    // --- Tools menu ---
    void SendRawServerMessage1Click();
    void ChangeUsernameNickname1Click();
    void NotAway1Click();
    void Away1Click();
    void SendRawLine(const QString& text);
    void ChangeNickname(const QString& nickname);
    bool CanSetAway(); // connected and not away yet; else says why
    void SetAway(const QString& message);

    // --- replies read from the raw lines, each rule's effect ---
    void IdIRC1Raw(TIdContext*, bool AIn, const QString& AMessage);
    void RawWelcomeLine(const QString& line);
    void RawFirstWelcome(const QString& line); // 001: registered, under the nickname it names
    void RawAwayReply(const QString& line);
    void RawNotAway(const QString& line);
    void RawAway(const QString& line);
    void RawNames(const QString& line);
    void RawServerFeatures(const QString& line); // 005: what the server advertises
    void ForgetServerFeatures();
    void RawBeginRoomList(const QString& line);
    void RawRoomRow(const QString& line);
    void RawEndRoomList(const QString& line);
    void RawEndOfNames(const QString& line);
    void RawRoomTopic(const QString& line);
    void RawRoomTopicSetBy(const QString& line);
    void RawNoMotd(const QString& line);
    bool RawRoomListRefused(const QString& line); // true when the line refused a room listing
    void RawNicknameError(const QString& line);
    void RawCommandError(const QString& line);
    // 421: an unknown command; the capability request that opens registration is not the user's.
    void RawUnknownCommand(const QString& line);
    // Lines of the engine's own exchanges (capabilities, login): nothing to show.
    void RawTakenByEngine(const QString&) {}

    // --- informational events: blocks in the status view ---
    void IdIRC1Wallops(TIdContext*, const QString& ANickname, const QString& AHost,
                       const QString& AMessage);
    void IdIRC1Invite(TIdContext*, const QString& ANicknameFrom, const QString& AHost,
                      const QString& ANicknameTo, const QString& AChannel);
    void IdIRC1Inviting(TIdContext*, const QString& ANickname, const QString& AHost);
    void IdIRC1IsOnIRC(TIdContext*, const QString& ANickname, const QString& AHost);
    void IdIRC1BanListReceived(TIdContext*, const QString& AChannel, const QStringList& ABanList);
    void IdIRC1ExceptionListReceived(TIdContext*, const QString& AChannel,
                                     const QStringList& AExceptList);
    void IdIRC1InvitationListReceived(TIdContext*, const QString& AChannel,
                                      const QStringList& AInviteList);
    void IdIRC1KnownServersListReceived(TIdContext*, const QStringList& AKnownServers);
    void IdIRC1UserInfoReceived(TIdContext*, const QStringList& AUserInfo);
    void IdIRC1Who(TIdContext*, const QStringList& AWhoResults);
    void IdIRC1WhoIs(TIdContext*, const QStringList& AWhoIsResults);
    void IdIRC1WhoWas(TIdContext*, const QStringList& AWhoWasResults);
    void IdIRC1MOTD(TIdContext*, const QStringList& AMOTD);
    void IdIRC1Summon(TIdContext*, const QString& ANickname, const QString& AHost);

    // --- channel, message and notice events ---
    void IdIRC1Join(TIdContext*, const QString& ANickname, const QString& AHost,
                    const QString& AChannel);
    void IdIRC1Part(TIdContext*, const QString& ANickname, const QString& AHost,
                    const QString& AChannel);
    void IdIRC1Kick(TIdContext*, const QString& ANickname, const QString& AHost,
                    const QString& AChannel, const QString& ATarget, const QString& AReason);
    void IdIRC1Kill(TIdContext*, const QString& ANicknameFrom, const QString& AHost,
                    const QString& ANicknameTo, const QString& AReason);
    void IdIRC1Quit(TIdContext*, const QString& ANickname, const QString& AHost,
                    const QString& AReason);
    void IdIRC1NicknameChange(TIdContext*, const QString& AOldNickname, const QString& AHost,
                              const QString& ANewNickname);
    void IdIRC1Topic(TIdContext*, const QString& ANickname, const QString& AHost,
                     const QString& AChannel, const QString& ATopic);
    void IdIRC1PrivateMessage(TIdContext*, const QString& ANicknameFrom, const QString& AHost,
                              const QString& ANicknameTo, const QString& AMessage);
    void IdIRC1Notice(TIdContext*, const QString& ANicknameFrom, const QString& AHost,
                      const QString& ANicknameTo, const QString& ANotice);

    // --- owned components ---
    std::unique_ptr<TIdIRC> IdIRC1; // the one protocol engine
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
    QAction* Rooms1 = nullptr; // the Rooms button's twin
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
    void BuildWindow();
    void PlaceWindow();
    void BuildMainToolBar();
    void BuildTabRow();
    void BindTabKeys();
    void BuildPanes();
    void BuildStatusBar();
    void BuildMainMenu();
    void BuildTray();
    void BindEngineEvents();
    void BindSendQueue();
    bool WriteQueuedLine(const TSendQueue::Entry& entry);
    void StartSendQueue(); // the server has welcomed us: lines are paced from now on
    void NoteOwnPrefix(const QString& welcomeLine);
    std::size_t OwnPrefixBytes() const; // of our lines as the server relays them
    void ListUnsentLines();             // the connection ended: the queue is emptied
    void ShowLinesWaiting(std::size_t count);
    void RunGuarded(const std::function<void()>& action) noexcept;
    void CreateOptionsForm();
    void CreateServerDialogs();
    void CreateServerDialogsOnce();
    // The server dialogs, created on first use.
    TLoginForm& Login();
    TRoomsForm& Rooms();
    TServersForm& Servers();
    TNewServerForm& NewServer();
    void BindServerCommands();
    void ConnectKeepingWindowAlive();
    // Makes sure the engine's reader is finished and forgets its queued events.
    void EndConnection();
    // The connect dialog's fields into the engine, then connect; `trusted` is a fingerprint the
    // user has just chosen to trust for this server.
    void ConnectWithDialogFields(const QString& trusted = QString());
    void ReportConnectFailure(const QString& host, quint16 port, const QString& message,
                              const QString& details);
    // Asks whether to trust (or newly trust) the certificate the server was refused for; the
    // fingerprint to pin when the user says yes, else empty.
    QString AskToTrustCertificate(const EIdCertificateRejected& refusal, const QString& host,
                                  quint16 port);
    void ShowSecureState(); // the status bar's padlock, while the connection is secure
    void GuardConnect(const std::function<void()>& step); // a failure is reported, then disconnect
    void SetConnectButton(bool connected, const QString& caption);
    void ShowDisconnectedState();
    // A nickname error from the server: another try while registering, else only shown.
    void NicknameRefused(const QString& line, const QString& serverText);
    void RegistrationTimerFired();
    // Staying connected (MainReconnect.cpp).
    void BindStayConnected();
    void ConnectionTryStarting(); // a connect begins: the user's own, or a try of the back-off
    void ConnectionTryEnded();    // after each end: perhaps the wait for the next try
    bool ConnectionWelcomed();    // true when it was a reconnect, whose rooms are joined again
    void StopReconnecting();      // the user ended it: no more tries
    void EndLostConnection();     // GoDisconnect for a connection that failed: tried again
    void ShowReconnectWait();
    void ReconnectTimerFired();
    void KeepAliveTimerFired();
    void ShowConnectionTicker(); // the countdown and the lag, once a second
    void ShowLag();
    // Every raw line, both ways: true for a line the user is not to see (our PONG).
    bool TakeConnectionLine(bool in, const QString& line);
    void NoteOwnJoin(const QString& room);
    void RejoinRooms();
    qint64 ConnectionNow() const;
    void StartConnectionTimer(QTimer& timer, qint64 delayMs);
    void StartConnectionTicker();
    // Once per connection, when it ends: the open conversations are told, the rooms forgotten.
    void ConnectionEnded();
    bool SettingOn(const QString& key) const;
    // When the line being written was said: the server's time for it, or now.
    QDateTime LineTime() const;
    // The server says the line was said more than a minute before it arrived.
    bool LineSaidEarlier() const;
    void BrowseAndConnect(ServerListKind kind);
    void AddStatusLine(const QString& line, const QString& colourKey, const char* operation);
    QColor SettingColour(const QString& key) const;
    QToolButton* AddConversationTab(const QString& caption, const QString& hint, int image,
                                    bool flashing);
    void ShowTabState(const TConversationTab& tab);
    void ShowTabPicture(const TConversationTab& tab); // only while its button is on screen
    void SetTabPicture(QToolButton* button, int image);
    void FillTabList(QMenu* menu);
    void ShowConversation(QToolButton* tab); // the switch, then the tab shown pressed
    void LoadConversation(QTextEdit* output, const QString& name);
    bool IsShown(ConversationKind kind, const QString& name) const;
    bool IsRoomPaneShown() const;
    // `alert`: a line for a conversation that is not shown plays its sound.
    void WriteConversationLine(ConversationKind kind, LineKind line, const char* operation,
                               const QString& name, const QString& nickname, const QString& text,
                               bool alert = true);
    TLineStyle LineStyle() const;
    // A room line of someone else's that holds the user's nickname as a word.
    bool NamesUser(ConversationKind kind, LineKind line, const QString& nickname,
                   const QString& text) const;
    void AlertMention(const QString& room, const QList<richtext::Piece>& pieces);
    void CountUnreadLine(const QString& room); // a line reached a room that is not shown
    // A request or a reply framed in 0x01 marks (an action aside) is answered or shown here, and
    // true is returned; any other text gives false.
    bool TakeCtcpRequest(const QString& from, const QString& text);
    bool TakeCtcpReply(const QString& from, const QString& text);
    void ShowAwayState(bool away, const QString& statusLine);
    void AddStatusBlock(const QString& heading, const QStringList& lines);
    void BindPaneCommands();
    void SendFromPane(ConversationKind kind);
    void BindInputKeys();
    // A command typed in the pane of `conversation` (see TTypedCommands).
    void RunTypedCommand(ConversationKind kind, const QString& conversation,
                         const TTypedCommands::Reading& reading);
    // Whether the server takes commands now; else the pane of `conversation` says it does not.
    bool CheckConnectedForCommand(ConversationKind kind, const QString& conversation);
    // Whether a message can go to `target` now; else its pane says why not.
    bool CanSay(ConversationKind kind, const QString& target);
    // Sends a message or an action and shows it in its conversation; false when it failed.
    bool Say(ConversationKind kind, const QString& target, const QString& text, bool action);
    // A line typed in a pane, as Send takes it: a command, or a message or action to `target`.
    void SendTyped(ConversationKind kind, const QString& target, const QString& typed, bool action);
    // A typed command's line, through the send queue; a failure ends the connection.
    void SendTypedLine(const std::string& line, std::function<void()> sent = {});
    void AddPaneNotice(ConversationKind kind, const QString& conversation, const QString& line);
    void LeaveRoom(const QString& room, const QString& reason);
    void EndConversation(const QString& name); // to the status view; tab and log removed
    void RemoveConversationTab(int id);
    // A private chat renamed onto a name that has a chat already joins that chat.
    void JoinPrivateChats(TConversationTab& tab, const QString& newNickname);
    void ClearConversation(QTextEdit* output, const QString& name, const QString& question);
    void ClearConversationText(QTextEdit* output, const QString& name);
    void SavePaneTextAs(const QTextEdit* output, const QString& title, const QString& fileName,
                        const QString& logPrefix);
    bool CheckConnectedForTools();
    void SendLineOrDisconnect(const QString& line, const QString& errorTag);
    void ShowAwayMarks();
    QString DefaultAwayMessage() const; // the options' away message, which only they change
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
    TConversationLogStore logStore_;
    TServerFeatures features_; // what the server of this connection advertises
    TConversations conversations_;
    TWaitingLines statusLines_;         // of the status view, within a slice of handed-over events
    TWireNames wireNames_{&features_};  // of this connection: names the server sent in Windows-1252
    bool rawLineInWindows1252_ = false; // the raw line being read came in Windows-1252
    // The time the server gave the line whose event runs (server-time); none for its arrival time.
    std::optional<TIdServerTime> lineTime_;
    QHash<int, QToolButton*> tabButtons_;    // by tab id; the status tab is 0
    QHash<int, QIcon> tabPictures_;          // by picture index, drawn once
    TEventQueue events_{kQueuedEventsLimit}; // events from the engine's threads, oldest first
    QTimer logWriteTimer_;                   // writes the logs the handed-over events left waiting
    QElapsedTimer waitingShownAt_;           // when the shown pane last took its waiting lines
    QTimer wholePaneTimer_;                  // shows the whole pane once a flood has paused
    bool showingWaitingLines_ = false;       // ShowWaitingLines is under way
    bool drainingEvents_ = false;            // handed-over events are running
    std::atomic<bool> closeQueued_ = false;  // the engine's close notice waits in the queue
    bool away_ = false;                      // as the server's last away reply said
    TRoomNames roomNames_{&features_};       // of the current connection: who is in each room
    TServerReplyBlocks replyBlocks_;         // WHOIS, WHO and MOTD lines until their end reply
    TRequestedJoins requestedJoins_{&features_}; // rooms the user asked to join, not yet joined
    TInputHistory inputHistory_;                 // lines sent from the input boxes
    TNicknameCompletion nicknameCompletion_{&features_}; // Tab in the input boxes
    TOptionsForm* optionsForm_ = nullptr;                // a child of the window, deleted with it
    TCtcpLimiter ctcpLimiter_{[] { return QDeadlineTimer::current().deadline(); }};
    TStrayRoomLines strayRoomLines_{[] { return QDeadlineTimer::current().deadline(); }};
    QTimer strayNoteTimer_; // tells the count of dropped lines once a flood of them is over
    std::unique_ptr<TServerListFiles> serverLists_;
    TServerLogins serverLogins_{programFolder_}; // accounts, certificates and pins per server
    bool secureNoted_ = false;             // the raw echo has noted how this connection is secured
    bool connecting_ = false;              // the engine's connect is under way
    bool connectionShown_ = false;         // the connect button reads "Disconnect"
    bool connectionOpened_ = false;        // the current connection got as far as "Connected."
    TNicknameChoice nicknames_;            // of the current connection, and the one wanted
    TJoinedRooms joinedRooms_{&features_}; // of the current connection
    QTimer registrationTimer_;
    TRegistrationWatch registrationWatch_{
        [] { return QDeadlineTimer::current().deadline(); },
        [this](qint64 delayMs) { registrationTimer_.start(std::chrono::milliseconds(delayMs)); },
        [this] { registrationTimer_.stop(); }};
    QTimer sendQueueTimer_;
    qsizetype ownUserHostBytes_ = 0; // of our prefix as the welcome gave it; 0 when unknown
    TSendQueue sendQueue_{
        [] { return QDeadlineTimer::current().deadline(); },
        [this](qint64 delayMs) { sendQueueTimer_.start(std::chrono::milliseconds(delayMs)); },
        [this] { sendQueueTimer_.stop(); },
        [this](const TSendQueue::Entry& entry) { return WriteQueuedLine(entry); }};
    // Staying connected: the clock is monotonic, so neither a changed date nor midnight moves it.
    QElapsedTimer connectionClock_;
    int connectionSpeed_ = 1;
    QTimer reconnectTimer_;
    QTimer keepAliveTimer_;
    QTimer connectionTicker_;
    TReconnectPlan reconnect_{
        [this] { return ConnectionNow(); },
        [this](qint64 delayMs) { StartConnectionTimer(reconnectTimer_, delayMs); },
        [this] { reconnectTimer_.stop(); }};
    TKeepAlive keepAlive_{
        [this] { return ConnectionNow(); },
        [this](qint64 delayMs) { StartConnectionTimer(keepAliveTimer_, delayMs); },
        [this] { keepAliveTimer_.stop(); }};
    TRoomsToRejoin roomsToRejoin_;
    bool tryUnderWay_ = false;  // a connection or a try whose end is still to be taken
    bool reconnecting_ = false; // the connect under way is a try of the back-off
    bool programQuit_ = false;  // GoDisconnect is under way (not the QUIT the user typed)
    bool quitWritten_ = false;  // we wrote QUIT: the end that follows is meant, not a loss
    bool endIsLoss_ = false;    // the connection is ended because it is lost (its QUIT aside)
    QString awayMessage_;       // of the last AWAY we sent; empty when we came back
};
