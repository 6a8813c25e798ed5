// The engine's events reach the window through the user-interface thread.
#include "MainUnit.h"

#include "IdIRC.h"
#include "PaneParts.h"
#include "PrivateFrameUnit.h"
#include "RawLineMask.h"
#include "RoomFrameUnit.h"
#include "StatusFrameUnit.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QScopedValueRollback>
#include <QTextEdit>
#include <QTimer>
#include <exception>

namespace {

// How long the window hands itself to engine events before it paints and takes input again.
// Short, so that the window answers within a frame even under a flood.
constexpr qint64 kHandOffSliceMs = 2;
// While events keep coming, the shown pane takes its new lines at most this often. Laying out
// is the costliest part of a line, and a pane that takes many lines at once lays out only those
// it keeps; 25 times a second still reads as a pane that moves with the talk.
constexpr qint64 kPaneRefreshMs = 40;
// How long lines may wait in the panes before their logs are written. Nothing reads a log without
// writing what waits first, so the wait is invisible; under a flood it turns a write per slice
// into a few writes a second.
constexpr int kLogWriteDelayMs = 100;
// How long one turn of log writing may take before the window's own work; a log takes about a
// millisecond.
constexpr qint64 kLogWriteBudgetMs = 2;

} // namespace

void TMainForm::RunGuarded(const std::function<void()>& action) noexcept {
    try {
        action();
    } catch (const std::exception& e) {
        AppendErrorLog("EXCEPTION - (event handler) " + QString::fromUtf8(e.what()));
    } catch (...) {
        AppendErrorLog("EXCEPTION - (event handler) unknown failure");
    }
}

void TMainForm::RunOnUiThread(std::function<void()> action) {
    if (QThread::currentThread() == thread()) {
        RunGuarded(action);
        return;
    }
    // Queued behind the events already handed over; one drain call serves a whole burst, so a
    // flood costs one wake-up of the window, not one per line.
    if (events_.Push(std::move(action))) {
        // Posted to the window: nothing runs once the window is gone.
        QMetaObject::invokeMethod(this, &TMainForm::DrainHandOff, Qt::QueuedConnection);
    }
    // A reader that outruns the window waits here, and the server's lines wait in the network.
    events_.WaitForRoom();
}

void TMainForm::DrainHandOff() {
    QElapsedTimer slice;
    slice.start();
    conversations_.BeginBatch();
    wholePaneTimer_.stop(); // the flood goes on
    if (!logWriteTimer_.isActive()) {
        logWriteTimer_.start(kLogWriteDelayMs);
    }
    // Lines that have waited long enough are laid out first; the handlers have the rest of the
    // slice, so that laying out and handling never add up to a long slice.
    const bool linesWait = conversations_.HasWaitingLines() || statusLines_.Pane() != nullptr;
    if (linesWait && waitingShownAt_.elapsed() >= kPaneRefreshMs) {
        ShowWaitingLines(true);
    }
    const QScopedValueRollback draining(drainingEvents_, true);
    std::function<void()> next;
    while (slice.elapsed() < kHandOffSliceMs) {
        if (!events_.TakeNext(next)) {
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
    QTimer::singleShot(0, this, &TMainForm::DrainHandOff);
}

void TMainForm::ShowCaughtUp() {
    if (!conversations_.ShowsNewestOnly() && !statusLines_.ShowsNewestOnly()) {
        ShowWaitingLines(); // the pane shows everything at once
        return;
    }
    // A flood is pausing, perhaps only while the next lines are read: the newest lines show now,
    // and the whole pane once nothing has come for a moment.
    ShowWaitingLines(true);
    wholePaneTimer_.start(kPaneRefreshMs);
}

void TMainForm::ShowWaitingLines(bool newestOnly) {
    const QScopedValueRollback showing(showingWaitingLines_, true);
    conversations_.ShowWaiting(newestOnly);
    ShowWaitingStatusLines(newestOnly);
    waitingShownAt_.restart();
}

void TMainForm::ShowWaitingStatusLines(bool newestOnly) {
    if (statusLines_.Show(newestOnly) != nullptr) {
        panes::ShowNewestLine(StatusFrame1->OutputArea);
    }
}

void TMainForm::ShowNewestLine(QTextDocument* document) {
    for (QTextEdit* output : {RoomFrame1->OutputArea, PrivateFrame1->OutputArea}) {
        if (output->document() == document) {
            panes::ShowNewestLine(output);
        }
    }
}

void TMainForm::WriteWaitingLogs() {
    logWriteTimer_.stop();
    // A few logs at a time, with the window's own work between them.
    if (conversations_.FlushSomeLogs(kLogWriteBudgetMs)) {
        logWriteTimer_.start(0);
    } else if (conversations_.HasWaitingLogs()) {
        logWriteTimer_.start(kLogWriteDelayMs); // the shown pane's log waits for its lines
    }
}

void TMainForm::DropQueuedEvents() {
    events_.Clear();
}

void TMainForm::BindEngineEvents() {
    // The error log is safe from any thread: the engine's own failures go there directly.
    IdIRC1->OnHandlerFailure = [this](const std::string& message) {
        AppendErrorLog(textcodec::DecodeWireText(message));
    };
    conversations_.SetPaneChangedHook([this](QTextDocument* document) {
        ShowNewestLine(document);
        // A pane that takes its lines on its own (before a log is read) takes the status
        // view's along: a handler's lines show together.
        if (!showingWaitingLines_) {
            ShowWaitingStatusLines(false);
        }
    });
    waitingShownAt_.start();
    wholePaneTimer_.setSingleShot(true);
    connect(&wholePaneTimer_, &QTimer::timeout, this, [this] { ShowWaitingLines(); });
    logWriteTimer_.setSingleShot(true);
    connect(&logWriteTimer_, &QTimer::timeout, this, &TMainForm::WriteWaitingLogs);
    strayNoteTimer_.setSingleShot(true);
    connect(&strayNoteTimer_, &QTimer::timeout, this, &TMainForm::ShowDroppedStrayLines);
    whoIsTimer_.setSingleShot(true);
    connect(&whoIsTimer_, &QTimer::timeout, this, [this] {
        replyBlocks_.CheckWhoIsTime();
        FollowWhoIs();
    });
    registrationTimer_.setSingleShot(true);
    connect(&registrationTimer_, &QTimer::timeout, this, &TMainForm::RegistrationTimerFired);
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
    HandOff(IdIRC1->OnConnected, &TMainForm::IdIRC1Connected);
    HandOff(IdIRC1->OnDisconnected, &TMainForm::IdIRC1Disconnected);
    HandOff(IdIRC1->OnServerWelcome, &TMainForm::IdIRC1ServerWelcome);
    HandOff(IdIRC1->OnSasl, &TMainForm::IdIRC1Sasl);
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
    HandOff(IdIRC1->OnWallops, &TMainForm::IdIRC1Wallops);
    HandOff(IdIRC1->OnInvite, &TMainForm::IdIRC1Invite, handoff::NamesAt<1, 3, 4>{});
    HandOff(IdIRC1->OnInviting, &TMainForm::IdIRC1Inviting);
    HandOff(IdIRC1->OnIsOnIRC, &TMainForm::IdIRC1IsOnIRC);
    HandOff(IdIRC1->OnBanListReceived, &TMainForm::IdIRC1BanListReceived);
    HandOff(IdIRC1->OnExceptionListReceived, &TMainForm::IdIRC1ExceptionListReceived);
    HandOff(IdIRC1->OnInvitationListReceived, &TMainForm::IdIRC1InvitationListReceived);
    HandOff(IdIRC1->OnKnownServersListReceived, &TMainForm::IdIRC1KnownServersListReceived);
    HandOff(IdIRC1->OnUserInfoReceived, &TMainForm::IdIRC1UserInfoReceived);
    HandOff(IdIRC1->OnWho, &TMainForm::IdIRC1Who);
    HandOff(IdIRC1->OnWhoIs, &TMainForm::IdIRC1WhoIs);
    HandOff(IdIRC1->OnWhoWas, &TMainForm::IdIRC1WhoWas);
    HandOff(IdIRC1->OnMOTD, &TMainForm::IdIRC1MOTD);
    HandOff(IdIRC1->OnSummon, &TMainForm::IdIRC1Summon);
    // Arguments that name rooms or people, counted from the context at 0.
    HandOff(IdIRC1->OnJoin, &TMainForm::IdIRC1Join, handoff::NamesAt<1, 3>{});
    HandOff(IdIRC1->OnPart, &TMainForm::IdIRC1Part, handoff::NamesAt<1, 3>{});
    HandOff(IdIRC1->OnKick, &TMainForm::IdIRC1Kick, handoff::NamesAt<1, 3, 4>{});
    HandOff(IdIRC1->OnKill, &TMainForm::IdIRC1Kill, handoff::NamesAt<1, 3>{});
    HandOff(IdIRC1->OnQuit, &TMainForm::IdIRC1Quit, handoff::NamesAt<1>{});
    HandOff(IdIRC1->OnNicknameChange, &TMainForm::IdIRC1NicknameChange, handoff::NamesAt<1, 3>{});
    HandOff(IdIRC1->OnTopic, &TMainForm::IdIRC1Topic, handoff::NamesAt<1, 3>{});
    HandOff(IdIRC1->OnPrivateMessage, &TMainForm::IdIRC1PrivateMessage, handoff::NamesAt<1, 3>{});
    HandOff(IdIRC1->OnNotice, &TMainForm::IdIRC1Notice, handoff::NamesAt<1, 3>{});
}
