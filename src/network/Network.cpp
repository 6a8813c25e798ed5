// A network's life: its creation, and the engine's events on their way to the user-interface
// thread.
#include "Network.h"

#include "RawLineMask.h"

#include "IdIRC.h"
#include "Settings.h"
#include "TextCodec.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QTimer>
#include <algorithm>
#include <exception>

namespace {

// How long the window hands itself to engine events before it paints and takes input again.
// Short, so that the window answers within a frame even under a flood. Networks flooded at once
// share it: each takes its part, so that the window's pause stays the same.
constexpr qint64 kHandOffSliceNs = 2'000'000;
// The networks whose handed-over events are being run, slice after slice (window thread only).
int busyNetworks = 0;
// While events keep coming, the shown pane takes its new lines at most this often. Laying out
// is the costliest part of a line, and a pane that takes many lines at once lays out only those
// it keeps; 25 times a second still reads as a pane that moves with the talk.
constexpr qint64 kPaneRefreshMs = 40;
// How long a log's new lines wait before they go to the writer thread. Nothing reads a log file
// without waiting for what waits, so the wait is invisible; under a flood it turns a write per
// slice into a few writes a second.
constexpr int kLogWriteDelayMs = 100;

} // namespace

TNetwork::TNetwork(TNetworkView& view, TErrorLog& errorLog, const QString& logFolder,
                   QObject* parent)
    : QObject(parent), view_(view), errorLog_(errorLog), logStore_(logFolder),
      conversations_(
          logStore_, [this](const QString& message) { AppendErrorLog(message); }, &features_),
      // The status view keeps its newest lines: above 500 it is cut down to 400.
      statusLines_(500, 400, [this](const TWaitingLines::Line& line, const std::exception& e) {
          AppendErrorLog(QString(line.operation) + " Exception. Type: " +
                         QString::fromUtf8(e.what()) + "\nMessage: " + line.text);
      }) {
    IdIRC1 = std::make_unique<TIdIRC>();
    BindEngineEvents();
    BindSendQueue();
    BindStayConnected();
    // Only one copy runs on a folder, so a temporary file of a log write is left from a run
    // that ended in the middle of one.
    logStore_.RemoveInterruptedWrites();
}

TNetwork::~TNetwork() {
    SetBusy(false);
    // The engine goes first: its reader thread must not hand events to a network being destroyed.
    IdIRC1.reset();
    // No conversation text outlives the run.
    conversations_.FlushLogs();
    logStore_.DeleteWrittenLogs();
}

QString TNetwork::Name() const {
    if (!networkName_.isEmpty()) {
        return networkName_;
    }
    if (!request_.description.isEmpty() && request_.description != QLatin1String("--")) {
        return request_.description;
    }
    return request_.host;
}

bool TNetwork::IsServer(const QString& host, quint16 port) const {
    return EverConnected() && request_.port == port &&
           request_.host.compare(host, Qt::CaseInsensitive) == 0;
}

bool TNetwork::Busy() const {
    return connecting_ || IdIRC1->Connected() || state_.connectShown;
}

const TSettings& TNetwork::Settings() const {
    static const TSettings builtIn;
    const TSettings* settings = view_.Settings();
    return settings != nullptr ? *settings : builtIn;
}

bool TNetwork::SettingOn(const QString& key) const {
    const TSettings* settings = view_.Settings();
    return settings != nullptr && settings->Switch(key);
}

void TNetwork::FlushLogs() {
    conversations_.FlushLogs();
}

void TNetwork::RunGuarded(const std::function<void()>& action) noexcept {
    try {
        action();
    } catch (const std::exception& e) {
        AppendErrorLog("EXCEPTION - (event handler) " + QString::fromUtf8(e.what()));
    } catch (...) {
        AppendErrorLog("EXCEPTION - (event handler) unknown failure");
    }
}

void TNetwork::RunOnUiThread(std::function<void()> action) {
    if (QThread::currentThread() == thread()) {
        RunGuarded(action);
        return;
    }
    // Queued behind the events already handed over; one drain call serves a whole burst, so a
    // flood costs one wake-up of the window, not one per line.
    if (events_.Push(std::move(action))) {
        // Posted to the window: nothing runs once the window is gone.
        QMetaObject::invokeMethod(this, &TNetwork::DrainHandOff, Qt::QueuedConnection);
    }
    // A reader that outruns the window waits here, and the server's lines wait in the network.
    events_.WaitForRoom();
}

void TNetwork::SetBusy(bool busy) {
    if (busy != busy_) {
        busy_ = busy;
        busyNetworks += busy ? 1 : -1;
    }
}

void TNetwork::TabChanged(const TConversationTab& tab) {
    if (drainingEvents_) {
        changedTabs_.insert(tab.id);
        return;
    }
    view_.TabChanged(*this, tab);
}

void TNetwork::ShowChangedTabs() {
    const QSet<int> changed = std::exchange(changedTabs_, {});
    for (const int id : changed) {
        if (const TConversationTab* tab = conversations_.TabById(id)) {
            view_.TabChanged(*this, *tab);
        }
    }
}

void TNetwork::DrainHandOff() {
    QElapsedTimer slice;
    slice.start();
    const auto showTabs = qScopeGuard([this] { ShowChangedTabs(); });
    SetBusy(true);
    const qint64 sliceNs = kHandOffSliceNs / std::max(1, busyNetworks);
    conversations_.BeginBatch();
    wholePaneTimer_.stop(); // the flood goes on
    // Lines that have waited long enough are laid out first; the handlers have the rest of the
    // slice, so that laying out and handling never add up to a long slice.
    const bool linesWait = conversations_.HasWaitingLines() || statusLines_.Pane() != nullptr;
    if (linesWait && waitingShownAt_.elapsed() >= kPaneRefreshMs) {
        ShowWaitingLines(true);
    }
    const QScopedValueRollback draining(drainingEvents_, true);
    std::function<void()> next;
    while (slice.nsecsElapsed() < sliceNs) {
        if (!events_.TakeNext(next)) {
            SetBusy(false);
            ShowCaughtUp();
            return;
        }
        RunGuarded(next);
        next = nullptr;
    }
    if (events_.Size() == 0) {
        ShowCaughtUp(); // nothing more is queued (a handler may have ended the connection)
    }
    // The rest after a paint: a timer comes after the window's own pending work.
    QTimer::singleShot(0, this, &TNetwork::DrainHandOff);
}

void TNetwork::ShowCaughtUp() {
    if (!conversations_.ShowsNewestOnly() && !statusLines_.ShowsNewestOnly()) {
        ShowWaitingLines(); // the pane shows everything at once
        return;
    }
    // A flood is pausing, perhaps only while the next lines are read: the newest lines show now,
    // and the whole pane once nothing has come for a moment.
    ShowWaitingLines(true);
    wholePaneTimer_.start(kPaneRefreshMs);
}

void TNetwork::ShowWaitingLines(bool newestOnly) {
    const QScopedValueRollback showing(showingWaitingLines_, true);
    conversations_.ShowWaiting(newestOnly);
    ShowWaitingStatusLines(newestOnly);
    waitingShownAt_.restart();
}

void TNetwork::ShowWaitingStatusLines(bool newestOnly) {
    if (QTextDocument* document = statusLines_.Show(newestOnly)) {
        view_.ShowNewestLine(document);
    }
}

void TNetwork::WriteWaitingLogs() {
    conversations_.HandOverLogs();
    if (conversations_.HasWaitingLines()) {
        logWriteTimer_.start(kLogWriteDelayMs); // the batch ends once the pane has its lines
    }
}

void TNetwork::DropQueuedEvents() {
    events_.Clear();
}

void TNetwork::BindEngineEvents() {
    // The error log is safe from any thread: the engine's own failures go there directly.
    IdIRC1->OnHandlerFailure = [this](const std::string& message) {
        AppendErrorLog(textcodec::DecodeWireText(message));
    };
    conversations_.SetPaneChangedHook([this](QTextDocument* document) {
        view_.ShowNewestLine(document);
        // A pane that takes its lines on its own (before a log is read) takes the status
        // view's along: a handler's lines show together.
        if (!showingWaitingLines_) {
            ShowWaitingStatusLines(false);
        }
    });
    conversations_.Logs().SetChangedHook([this] {
        if (!logWriteTimer_.isActive()) {
            logWriteTimer_.start(kLogWriteDelayMs);
        }
    });
    waitingShownAt_.start();
    wholePaneTimer_.setSingleShot(true);
    connect(&wholePaneTimer_, &QTimer::timeout, this, [this] { ShowWaitingLines(); });
    logWriteTimer_.setSingleShot(true);
    connect(&logWriteTimer_, &QTimer::timeout, this, &TNetwork::WriteWaitingLogs);
    strayNoteTimer_.setSingleShot(true);
    connect(&strayNoteTimer_, &QTimer::timeout, this, &TNetwork::ShowDroppedStrayLines);
    whoIsTimer_.setSingleShot(true);
    connect(&whoIsTimer_, &QTimer::timeout, this, [this] {
        replyBlocks_.CheckWhoIsTime();
        FollowWhoIs();
    });
    registrationTimer_.setSingleShot(true);
    connect(&registrationTimer_, &QTimer::timeout, this, &TNetwork::RegistrationTimerFired);
    // A reader held back by a full queue must not keep a disconnect waiting.
    IdIRC1->OnStopRequested = [this] { events_.Release(); };
    // Each event is bound here, with HandOff, as its handler joins the window.
    // The end of a connection is never dropped with the events queued behind it: a close the
    // reader saw is remembered until its notice has run (see EndConnection).
    IdIRC1->OnStatus = [this](TIdContext* context, TIdStatus status, const std::string& text) {
        if (status == hsDisconnected) {
            closeQueued_ = true;
        }
        RunOnUiThread([this, context, status, text = handoff::ToUi(text)] {
            if (status == hsDisconnected) {
                closeQueued_ = false;
            }
            IdIRC1Status(context, status, text);
        });
    };
    HandOff(IdIRC1->OnConnected, &TNetwork::IdIRC1Connected);
    HandOff(IdIRC1->OnDisconnected, &TNetwork::IdIRC1Disconnected);
    HandOff(IdIRC1->OnServerWelcome, &TNetwork::IdIRC1ServerWelcome);
    HandOff(IdIRC1->OnSasl, &TNetwork::IdIRC1Sasl);
    // Names read from a raw line (a room list row, a room's names) keep the line's encoding.
    IdIRC1->OnRaw = [this](TIdContext* context, bool in, const std::string& line) {
        RunOnUiThread([this, context, in, line = handoff::ToUiName(line)] {
            const QScopedValueRollback encoding(rawLineInWindows1252_, line.windows1252);
            IdIRC1Raw(context, in, line.text);
        });
    };
    // A line the server's close cut off is no message; the raw log still shows what came.
    IdIRC1->OnUnterminatedLine = [this](TIdContext*, const std::string& line) {
        RunOnUiThread([this, text = handoff::ToUi(line)] {
            if (SettingOn(QStringLiteral("DebugInChk"))) {
                AppendErrorLog("[Raw IN]: (cut off by the close, dropped) " + MaskedForLog(text));
            }
        });
    };
    // The engine's last guard: a line it had to cut means a line built too long here.
    IdIRC1->OnLineCut = [this](const std::string& line, std::size_t bytes) {
        AppendErrorLog("LINE CUT (SendLine) " + QString::number(bytes) + " bytes, sent " +
                       QString::number(line.size()) + ": " +
                       MaskedForLog(textcodec::DecodeWireText(line)));
    };
    HandOff(IdIRC1->OnWallops, &TNetwork::IdIRC1Wallops);
    HandOff(IdIRC1->OnInvite, &TNetwork::IdIRC1Invite, handoff::NamesAt<1, 3, 4>{});
    HandOff(IdIRC1->OnInviting, &TNetwork::IdIRC1Inviting);
    HandOff(IdIRC1->OnIsOnIRC, &TNetwork::IdIRC1IsOnIRC);
    HandOff(IdIRC1->OnBanListReceived, &TNetwork::IdIRC1BanListReceived);
    HandOff(IdIRC1->OnExceptionListReceived, &TNetwork::IdIRC1ExceptionListReceived);
    HandOff(IdIRC1->OnInvitationListReceived, &TNetwork::IdIRC1InvitationListReceived);
    HandOff(IdIRC1->OnKnownServersListReceived, &TNetwork::IdIRC1KnownServersListReceived);
    HandOff(IdIRC1->OnUserInfoReceived, &TNetwork::IdIRC1UserInfoReceived);
    HandOff(IdIRC1->OnWho, &TNetwork::IdIRC1Who);
    HandOff(IdIRC1->OnWhoIs, &TNetwork::IdIRC1WhoIs);
    HandOff(IdIRC1->OnWhoWas, &TNetwork::IdIRC1WhoWas);
    HandOff(IdIRC1->OnMOTD, &TNetwork::IdIRC1MOTD);
    HandOff(IdIRC1->OnSummon, &TNetwork::IdIRC1Summon);
    // Arguments that name rooms or people, counted from the context at 0.
    HandOff(IdIRC1->OnJoin, &TNetwork::IdIRC1Join, handoff::NamesAt<1, 3>{});
    HandOff(IdIRC1->OnPart, &TNetwork::IdIRC1Part, handoff::NamesAt<1, 3>{});
    HandOff(IdIRC1->OnKick, &TNetwork::IdIRC1Kick, handoff::NamesAt<1, 3, 4>{});
    HandOff(IdIRC1->OnKill, &TNetwork::IdIRC1Kill, handoff::NamesAt<1, 3>{});
    HandOff(IdIRC1->OnQuit, &TNetwork::IdIRC1Quit, handoff::NamesAt<1>{});
    HandOff(IdIRC1->OnNicknameChange, &TNetwork::IdIRC1NicknameChange, handoff::NamesAt<1, 3>{});
    HandOff(IdIRC1->OnTopic, &TNetwork::IdIRC1Topic, handoff::NamesAt<1, 3>{});
    HandOff(IdIRC1->OnPrivateMessage, &TNetwork::IdIRC1PrivateMessage, handoff::NamesAt<1, 3>{});
    HandOff(IdIRC1->OnNotice, &TNetwork::IdIRC1Notice, handoff::NamesAt<1, 3>{});
}
