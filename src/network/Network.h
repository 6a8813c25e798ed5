#pragma once
// One network: its connection (the engine and everything that belongs to it: the event hand-off,
// the send queue, keep-alive, reconnect plan, registration watch, nickname choice, what the server
// advertises, the names it sent, the rooms joined and asked for, reply blocks, limiters, the away
// state), its conversations with their logs, and its status view's text. It has no widgets: it
// reports what the window should show through its view, and carries the engine's handlers
// (`IdIRC1Join`, `AddRoomMessage`, ...).

#include "ConversationLogStore.h"
#include "Conversations.h"
#include "Ctcp.h"
#include "ErrorLog.h"
#include "EventQueue.h"
#include "IdIRC.h"
#include "IgnoreMatcher.h"
#include "JoinedRooms.h"
#include "KeepAlive.h"
#include "NetworkView.h"
#include "NicknameChoice.h"
#include "NicknameCompletion.h"
#include "ReconnectPlan.h"
#include "RegistrationWatch.h"
#include "Rejoin.h"
#include "RequestedJoins.h"
#include "RoomNames.h"
#include "SendQueue.h"
#include "ServerReplyBlocks.h"
#include "StrayRoomLines.h"
#include "UiHandOff.h"
#include "WaitingLines.h"
#include "WireNames.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QObject>
#include <QScopedValueRollback>
#include <QSet>
#include <QTextDocument>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>

class TSettings;

// Everything a connect needs, as the connect dialog (or a link, a favourite) gave it. A reconnect
// uses it again, with the nickname the user goes by by then.
struct TConnectionRequest {
    QString host;
    quint16 port = kDefaultIrcPort;
    bool tls = false;
    QString nickname;
    QString alternative; // the settings' alternative nickname
    QString password;    // the server's password (PASS)
    QString realName;
    QString channel;     // joined once welcomed; empty for none
    QString description; // the server entry's, when the connection came from a list
    // The account and certificate kept for the server.
    QString pin; // the trusted certificate's SHA-256 fingerprint
    QString account;
    QString accountPassword;
    QString certificate; // the client certificate's file
    QStringList notes;   // status lines once the connect begins: what was held back, and why
};

// What the window shows of a network while one of its tabs is shown.
struct TNetworkState {
    bool connectShown = false; // the connect button reads "Disconnect": a click ends something
    QString connectCaption = QStringLiteral("  Connect  ");
    QString connectionText = QStringLiteral("Disconnected"); // the status bar's second panel
    QString title = QStringLiteral("Norvale IRC");           // the window's caption
    bool roomsEnabled = false;                               // registered: rooms can be listed
    bool away = false;
    TIdTlsInfo secure;            // Secure while connected over TLS
    std::optional<qint64> lagMs;  // while connected: the last keep-alive round trip
    std::size_t linesWaiting = 0; // lines the send queue holds back
};

class TNetwork : public QObject {
    Q_OBJECT
public:
    // Engine events waiting for the window before the reader is held back: a few seconds of work
    // at most, so a PING in a flood is still answered in time.
    static constexpr std::size_t kQueuedEventsLimit = 4096;

    // `logFolder` keeps the network's conversation logs (with a trailing separator).
    TNetwork(TNetworkView& view, TErrorLog& errorLog, const QString& logFolder,
             QObject* parent = nullptr);
    ~TNetwork() override;

    // --- what the window shows ---
    const TNetworkState& State() const { return state_; }
    // The name the network goes by: what the server calls it, else the server entry's
    // description, else the host; empty before the first connect.
    QString Name() const;
    const TConnectionRequest& Request() const { return request_; }
    // Whether `host` and `port` name this network's server.
    bool IsServer(const QString& host, quint16 port) const;
    // Connected, connecting, or waiting to connect again.
    bool Busy() const;
    bool EverConnected() const { return !request_.host.isEmpty(); }
    QTextDocument& StatusDocument() { return statusDocument_; }
    TConversations& Conversations() { return conversations_; }
    TConversationLogStore& LogStore() { return logStore_; }
    const TServerFeatures& ServerFeatures() const { return features_; }
    TNicknameCompletion& Completion() { return nicknameCompletion_; }
    QString CurrentNickname;        // the nickname the server knows us by; empty until registered
    std::unique_ptr<TIdIRC> IdIRC1; // the network's protocol engine

    // --- output ---
    void AddStatusMessage(const QString& line); // a line from the server
    void AddStatusNotice(const QString& line);  // a line of the program's own
    void AppendErrorLog(const QString& message) noexcept { errorLog_.AppendErrorLog(message); }
    void DoSound(int number) { view_.DoSound(number); }
    void AddRoomMessage(const QString& room, const QString& nickname, const QString& text);
    void AddRoomAction(const QString& room, const QString& nickname, const QString& text);
    void AddRoomNotice(const QString& room, const QString& nickname, const QString& text);
    void AddPrivateMessage(const QString& name, const QString& nickname, const QString& text);
    void AddPrivateAction(const QString& name, const QString& nickname, const QString& text);
    void AddPrivateNotice(const QString& name, const QString& nickname, const QString& text);
    // A line of the program's own in the pane of `conversation`.
    void AddPaneNotice(ConversationKind kind, const QString& conversation, const QString& line);
    // A line for a room without a tab goes to the status view, a few a second (see
    // TStrayRoomLines), and to no log; returns false when the room has a tab.
    bool ShowStrayRoomLine(const QString& room, LineKind kind, const QString& nickname,
                           const QString& text);
    void ShowDroppedStrayLines();
    // How many private chats others may open; a message from a new sender past it goes to the
    // status view.
    int MostPrivateChats() const;
    // Writes every waiting line and log: before the window reads a log or puts other text into a
    // pane of this network.
    void FlushLogs();

    // --- the hand-off of engine events ---
    // Runs `action` on the user-interface thread: at once when called there, otherwise queued
    // behind the events already handed over, so actions run in the order they were raised.
    void RunOnUiThread(std::function<void()> action);
    void DrainHandOff();     // runs handed-over events in order, for one short slice at a time
    void SetBusy(bool busy); // counts the networks sharing the window's slice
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
                 void (TNetwork::*handler)(HandlerArgs...)) {
        HandOff(event, [this, handler](auto&... args) { (this->*handler)(args...); });
    }
    // As above, for an event of a line from someone, some of whose arguments name rooms or
    // people (`Names` gives their positions): each name is noted in the connection's record of
    // names before the handler runs, so that it goes back to the server in the bytes it came in,
    // and the lines the handler writes carry the time the server gave the line, if any.
    template <typename... EventArgs, typename... HandlerArgs, std::size_t... Positions>
    void HandOff(std::function<void(EventArgs...)>& event,
                 void (TNetwork::*handler)(HandlerArgs...), handoff::NamesAt<Positions...>) {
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

    // --- connecting and disconnecting ---
    // Connects with `request`; a connection under way ends first. Runs a local event loop until
    // the engine's connect returns (see ConnectKeepingWindowAlive).
    void Connect(const TConnectionRequest& request);
    bool Connecting() const { return connecting_; }
    // What the connect button reads: "Disconnect" (`connected`) or "Connect", in `caption`.
    void SetConnectButton(bool connected, const QString& caption);
    void CancelConnect(); // the connect under way, or the wait for the next try, ends
    void GoDisconnect();  // safe in any state; ends the connection and resets the state
    void DisconnectWithReason(const QString& reason); // GoDisconnect with the QUIT's reason
    QString QuitMessage() const; // the one of the settings, or the initial one when it is empty
    void IdIRC1Status(TIdContext* ASender, TIdStatus AStatus, const QString& AStatusText);
    void IdIRC1Connected(TIdContext* Sender);
    void IdIRC1Disconnected(TIdContext* Sender);
    // 004: the welcome of a server that sent no 001; otherwise nothing.
    void IdIRC1ServerWelcome(TIdContext* ASender, const QStringList& AWelcomeInfo);
    // An account login at registration: its result in the status view.
    void IdIRC1Sasl(TIdContext*, TIdSaslOutcome AOutcome, const QString& AAccount,
                    const QString& AText);
    // How long the server may take to welcome us after the connect time-out has passed.
    qint64 RegistrationGraceMs = TRegistrationWatch::kGraceMs;
    bool WaitingForWelcome() const { return registrationWatch_.Running(); }
    bool Registered() const { return nicknames_.Registered(); }
    // Staying connected: a lost connection is tried again, a silent one is found out.
    bool WaitingToReconnect() const { return reconnect_.Waiting(); }
    void StopReconnecting(); // the user ended it: no more tries
    // For tests: the reconnect waits and the keep-alive run `factor` times faster than real
    // time, and the keep-alive's limits (in the same sped-up time) can be shortened.
    void SpeedUpConnectionTimers(int factor);
    void SetKeepAliveLimits(qint64 pingEveryMs, qint64 answerWithinMs);

    // --- what the user does ---
    // Whether the server takes commands now; else the pane of `conversation` says it does not.
    bool CheckConnectedForCommand(ConversationKind kind, const QString& conversation);
    // Whether a message can go to `target` now; else its pane says why not.
    bool CanSay(ConversationKind kind, const QString& target);
    // Sends a message or an action and shows it in its conversation; false when it failed.
    bool Say(ConversationKind kind, const QString& target, const QString& text, bool action);
    void JoinRoom(const QString& room, const QString& key);
    // The bytes that name a room in a command, when they can: a valid room name within the
    // server's length (see TIdIRC::IsValidChannelName). Nothing for a name the server gave that
    // would change what the line says, or make it too long.
    std::optional<std::string> RoomNameForCommand(const QString& room) const;
    void LeaveRoom(const QString& room, const QString& reason);
    // To the status view; tab and log removed.
    void EndConversation(const QString& name);
    void OpenConversationTab(const QString& name);
    // A line the user caused, at the pace of the send queue; `sent` runs once the line is
    // written (its echo). A failed write is reported under `failureTag` and ends the connection.
    // A line too long for a server is cut, and the status view says so. With `ahead`, the line
    // goes before the user's waiting lines (an answer to someone else's request).
    void QueueLine(std::string line, const QString& failureTag, std::function<void()> sent = {},
                   bool ahead = false);
    void SendLineOrDisconnect(const QString& line, const QString& errorTag);
    std::size_t OwnPrefixBytes() const; // of our lines as the server relays them
    // A typed command's line, through the send queue; a failure ends the connection.
    void SendTypedLine(const std::string& line, std::function<void()> sent = {});
    std::size_t LinesWaitingToSend() const { return sendQueue_.Waiting(); }
    void SendRawLine(const QString& text);
    void ChangeNickname(const QString& nickname);
    void SetAway(const QString& message);
    void SetNotAway();
    QString DefaultAwayMessage() const; // the options' away message, which only they change
    bool Away() const { return away_; }

    // --- conversations ---
    // Writes one line of a conversation: into the shown pane, or its log; `alert`: a line for a
    // conversation that is not shown plays its sound.
    void WriteConversationLine(ConversationKind kind, LineKind line, const char* operation,
                               const QString& name, const QString& nickname, const QString& text,
                               bool alert = true);
    TLineStyle LineStyle() const;
    bool IsShown(ConversationKind kind, const QString& name) const;
    // Adds a conversation tab and tells the window.
    TConversationTab& AddConversationTab(const QString& caption, const QString& hint, int image,
                                         bool flashing);
    void RemoveConversationTab(int id);
    // Tells the window of a tab's new caption, picture or flashing; while handed-over events run,
    // once at the end of their slice, however many lines changed it.
    void TabChanged(const TConversationTab& tab);
    void ShowChangedTabs();
    // The shown room's list as its names are known; they are asked for unless known or asked
    // for already.
    void RoomShown(const QString& room);

    // --- the shown room's user list ---
    void AddRoomUser(const QString& room, const QString& nickname);
    void RemoveRoomUser(const QString& room, const QString& nickname);
    void ApplyUserModeChange(const QString& line);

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
    void NoteNetworkName(); // the name the server advertises, shown on the network's tab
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

signals:
    // The server said what the network is called (005 NETWORK).
    void NameChanged();

private:
    void BindEngineEvents();
    void BindSendQueue();
    bool WriteQueuedLine(const TSendQueue::Entry& entry);
    void StartSendQueue(); // the server has welcomed us: lines are paced from now on
    void NoteOwnPrefix(const QString& welcomeLine);
    void ListUnsentLines(); // the connection ended: the queue is emptied
    void ShowLinesWaiting(std::size_t count);
    void RunGuarded(const std::function<void()>& action) noexcept;
    void ConnectKeepingWindowAlive();
    // Makes sure the engine's reader is finished and forgets its queued events.
    void EndConnection();
    void ReportConnectFailure(const QString& host, quint16 port, const QString& message,
                              const QString& details);
    void ShowSecureState(); // the status bar's padlock, while the connection is secure
    void GuardConnect(const std::function<void()>& step); // a failure is reported, then disconnect
    void ShowDisconnectedState();
    void ShowConnectionText(const QString& text);
    void StateChanged() { view_.StateChanged(*this); }
    // A nickname error from the server: another try while registering, else only shown.
    void NicknameRefused(const QString& line, const QString& serverText);
    void RegistrationTimerFired();
    // Once per connection, at its first welcome: the send queue starts, Rooms is enabled, and
    // the dialog's room is joined (or a reconnect's rooms again).
    void Welcomed();
    // Staying connected (NetworkReconnect.cpp).
    void BindStayConnected();
    void ConnectionTryStarting(); // a connect begins: the user's own, or a try of the back-off
    void ConnectionTryEnded();    // after each end: perhaps the wait for the next try
    bool ConnectionWelcomed();    // true when it was a reconnect, whose rooms are joined again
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
    const TSettings& Settings() const; // the user's, or the built-in ones before they load
    // When the line being written was said: the server's time for it, or now.
    QDateTime LineTime() const;
    // The server says the line was said more than a minute before it arrived.
    bool LineSaidEarlier() const;
    void AddStatusLine(const QString& line, const QString& colourKey, const char* operation);
    // A room line of someone else's that holds the user's nickname as a word.
    bool NamesUser(ConversationKind kind, LineKind line, const QString& nickname,
                   const QString& text) const;
    // Whether a line of `type` from `nickname` ("user@host" in `host`) is on the ignore list: it
    // makes no tab, log, sound or answer. Our own lines never are.
    bool Ignores(filters::IgnoreType type, const QString& nickname, const QString& host);
    // What an ignore mask calls a PRIVMSG's `text` to `to`: a CTCP request, a room's line or a
    // private one.
    filters::IgnoreType MessageType(const QString& to, const QString& text) const;
    void AlertMention(const QString& room, const QList<richtext::Piece>& pieces);
    void CountUnreadLine(const QString& room); // a line reached a room that is not shown
    // A request or a reply framed in 0x01 marks (an action aside) is answered or shown here, and
    // true is returned; any other text gives false.
    bool TakeCtcpRequest(const QString& from, const QString& text);
    bool TakeCtcpReply(const QString& from, const QString& text);
    void ShowAwayState(bool away, const QString& statusLine);
    void AddStatusBlock(const QString& heading, const QStringList& lines);
    // Shows a WHOIS answer that ended without its end reply, and keeps the timer that ends one
    // running while an answer is under way.
    void FollowWhoIs();
    // A private chat renamed onto a name that has a chat already joins that chat.
    void JoinPrivateChats(TConversationTab& tab, const QString& newNickname);
    QString HostText() const; // the server's host as the user reads it

    TNetworkView& view_;
    TErrorLog& errorLog_;
    TConversationLogStore logStore_;
    TServerFeatures features_; // what the server of this connection advertises
    TConversations conversations_;
    QTextDocument statusDocument_;      // the status view's text
    TWaitingLines statusLines_;         // of the status view, within a slice of handed-over events
    TWireNames wireNames_{&features_};  // of this connection: names the server sent in Windows-1252
    bool rawLineInWindows1252_ = false; // the raw line being read came in Windows-1252
    // The time the server gave the line whose event runs (server-time); none for its arrival time.
    std::optional<TIdServerTime> lineTime_;
    TNetworkState state_;
    TConnectionRequest request_;             // of the connection under way or the last one
    QString networkName_;                    // as the server calls it (005 NETWORK)
    TEventQueue events_{kQueuedEventsLimit}; // events from the engine's threads, oldest first
    QTimer logWriteTimer_;                   // writes the logs the handed-over events left waiting
    QElapsedTimer waitingShownAt_;           // when the shown pane last took its waiting lines
    QTimer wholePaneTimer_;                  // shows the whole pane once a flood has paused
    bool showingWaitingLines_ = false;       // ShowWaitingLines is under way
    bool drainingEvents_ = false;            // handed-over events are running
    bool busy_ = false;     // its handed-over events take slices of the window's time
    QSet<int> changedTabs_; // tabs changed by the slice under way, by id
    std::atomic<bool> closeQueued_ = false; // the engine's close notice waits in the queue
    bool away_ = false;                     // as the server's last away reply said
    TRoomNames roomNames_{&features_};      // of the current connection: who is in each room
    TServerReplyBlocks replyBlocks_{[this] { return ConnectionNow(); }}; // WHOIS, WHO, MOTD lines
    QTimer whoIsTimer_;                                      // ends a WHOIS answer that never ends
    TRequestedJoins requestedJoins_{&features_};             // rooms asked for, not yet joined
    TNicknameCompletion nicknameCompletion_{&features_};     // Tab in the input boxes
    std::unique_ptr<filters::TIgnoreMatcher> ignoreMatcher_; // once the view has the list
    int ignoreRulesRevision_ = -1; // of the server's name rules the matcher folds by
    TCtcpLimiter ctcpLimiter_{[] { return QDeadlineTimer::current().deadline(); }};
    TStrayRoomLines strayRoomLines_{[] { return QDeadlineTimer::current().deadline(); }};
    QTimer strayNoteTimer_;         // tells the count of dropped lines once a flood of them is over
    bool secureNoted_ = false;      // the raw echo has noted how this connection is secured
    bool connecting_ = false;       // the engine's connect is under way
    bool connectionOpened_ = false; // the current connection got as far as "Connected."
    TNicknameChoice nicknames_;     // of the current connection, and the one wanted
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
        [this] { return ConnectionNow(); }, [this] { return quint64(IdIRC1->LinesRead()); },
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
