// The output of a network's conversations and its status view, its tabs' records, and the shown
// room's user list.
#include "Network.h"

#include "Settings.h"
#include "UserListRules.h"

#include <QTimeZone>
#include <exception>
#include <stdexcept>

namespace {

// Turns an exception's what() text, read as UTF-8, into text for the error log.
QString Described(const std::exception& e) {
    return QString::fromUtf8(e.what());
}

} // namespace

// --- tabs ---

TConversationTab& TNetwork::AddConversationTab(const QString& caption, const QString& hint,
                                               int image, bool flashing) {
    // The record is stored first and the view is then handed that stored record; the returned
    // reference is the one held by conversations_.
    TConversationTab& record = conversations_.AddTab(caption, hint, image, flashing);
    view_.TabAdded(*this, record);
    return record;
}

void TNetwork::RemoveConversationTab(int id) {
    // The record goes first, then the view is told, so the view never finds a record for a tab it
    // has removed.
    conversations_.RemoveTab(id);
    view_.TabRemoved(*this, id);
}

// The user list is filled from the names already kept for the room, so it shows at once. A NAMES
// request goes out only when roomNames_.AskNames agrees, and only for a name valid under the
// server's room-name limit.
void TNetwork::RoomShown(const QString& room) {
    if (TShownUserList* list = view_.ShownUserList(*this, room)) {
        list->Fill(roomNames_.Entries(room));
    }
    // Asked only while the server takes requests, so that no request waits past its connection.
    if (IdIRC1->Connected() && nicknames_.Registered() && roomNames_.AskNames(room)) {
        if (const std::optional<std::string> name = RoomNameForCommand(room)) {
            QueueLine("NAMES " + *name, QStringLiteral("CONNECTION ERROR (ListChannelNicknames) "));
        }
    }
}

// --- status view ---

void TNetwork::AddStatusMessage(const QString& line) {
    // Lines from the server use ColRemoteStatus; AddStatusLine reads their formatting codes
    // because of that key.
    AddStatusLine(line, "ColRemoteStatus", "AddStatusMessage");
}

// The program's own lines use ColLocalStatus and are shown exactly as written.
void TNetwork::AddStatusNotice(const QString& line) {
    AddStatusLine(line, "ColLocalStatus", "AddStatusNotice");
}

// Each line of a text with breaks becomes its own view line, but each keeps the whole original
// text as its last field. Any failure, including settings not yet loaded, is written to the error
// log under the operation's name, and the rest of that text is not shown.
void TNetwork::AddStatusLine(const QString& line, const QString& colourKey, const char* operation) {
    try {
        // The colour setting is read now: a changed setting applies from the next line on.
        // A line break inside the text starts a new line of the view.
        const TSettings* settings = view_.Settings();
        if (settings == nullptr) {
            // Throwing sends the missing-settings case down the same error-log path as any other
            // failure.
            throw std::logic_error("the settings are not loaded yet");
        }
        const QColor colour = settings->Colour(colourKey);
        // The server's lines have their formatting codes read; the program's own (in the local
        // status colour) name rooms and people exactly as they are.
        const bool fromServer = colourKey == QLatin1String("ColRemoteStatus");
        const bool strip = SettingOn(QStringLiteral("StripColCodesChk"));
        for (const QString& part : line.split(QLatin1Char('\n'))) {
            // A server line is split into coloured pieces by its codes, with codes removed when
            // StripColCodesChk is on; a local line is one piece in one colour.
            TWaitingLines::Line statusLine{fromServer ? richtext::CodedPieces(part, colour, strip)
                                                      : QList<richtext::Piece>{{part, colour}},
                                           operation,
                                           {},
                                           line};
            // While queued events are drained, lines are collected to be shown with the rest of
            // the slice; otherwise each one is shown at once.
            if (drainingEvents_) {
                statusLines_.Add(statusDocument_, std::move(statusLine)); // with the slice's others
            } else {
                statusLines_.AddNow(statusDocument_, statusLine);
            }
        }
    } catch (const std::exception& e) {
        AppendErrorLog(QString(operation) + " Exception. Type: " + QString::fromUtf8(e.what()) +
                       "\nMessage: " + line);
    } catch (...) {
        AppendErrorLog(QString(operation) + " Exception. Type: unknown failure\nMessage: " + line);
    }
    // The scroll to the newest line happens only outside a drain; during a drain it waits for the
    // slice to be shown.
    if (!drainingEvents_) {
        view_.ShowNewestLine(&statusDocument_);
    }
}

// --- conversations ---

bool TNetwork::IsShown(ConversationKind kind, const QString& name) const {
    return view_.Shows(*this, kind, name);
}

// Gives the colours for own, other, notice and mention lines, the user's nickname, and whether
// formatting codes are stripped.
TLineStyle TNetwork::LineStyle() const {
    if (view_.Settings() == nullptr) {
        return {{}, {}, {}, {}, CurrentNickname}; // before the settings load: the pane's colour
    }
    const TSettings& settings = Settings();
    return {settings.Colour("ColMyMsg"),
            settings.Colour("ColOtherMsg"),
            settings.Colour("ColNoticeMsg"),
            settings.Colour("ColMentionMsg"),
            CurrentNickname,
            settings.Switch("StripColCodesChk")};
}

// Writes one line into a conversation. A line that names the user takes the mention colour and
// sound. A time stamp goes in front when the setting is on or the line was said over a minute ago.
// A line for a pane not on screen is only recorded: rooms count it as unread, and sound 4 (room)
// or 5 (private) plays when alert is set and it is not a mention. A shown line goes into the pane,
// and is flushed and scrolled to unless events are being drained.
void TNetwork::WriteConversationLine(ConversationKind kind, LineKind line, const char* operation,
                                     const QString& target, const QString& nickname,
                                     const QString& text, bool alert) {
    const bool room = kind == ConversationKind::Room;
    // "#Room" is written where the user reads "#room".
    const QString name = conversations_.ConversationName(target);
    QTextDocument* pane = view_.PaneDocument(kind);
    const bool shown = IsShown(kind, name);
    const bool mention = NamesUser(kind, line, nickname, text);
    TLineStyle style = LineStyle();
    if (mention) {
        // The mention colour takes the place of the colour for other speakers, so only a
        // mentioning line from someone else is recoloured.
        style.other = style.mention;
    }
    QList<richtext::Piece> pieces = TConversations::Render(line, nickname, text, style);
    if (mention) {
        AlertMention(name, pieces); // its own sound, in place of the room's
    }
    if (SettingOn(QStringLiteral("TimeStampsChk")) || LineSaidEarlier()) {
        // The stamp uses LineTime, the server's time when the line carried one, in the notice
        // colour.
        pieces.prepend(
            {TConversations::TimeStamp(LineTime(), QDateTime::currentDateTime()), style.notice});
    }
    const QFont font = pane->defaultFont();
    if (!shown) {
        // A null pane keeps the line in the tab's record alone, to be shown when the tab is
        // opened.
        conversations_.WriteLine(kind, operation, name, pieces, text, nullptr, font);
        if (room) {
            CountUnreadLine(name);
        }
        if (alert && !mention &&
            SettingOn(room ? QStringLiteral("SndRoomChk") : QStringLiteral("SndPrivateChk"))) {
            DoSound(room ? 4 : 5);
        }
        return;
    }
    if (drainingEvents_) {
        // The line waits: the pane takes the slice's lines together, and repaints once for them.
        conversations_.WriteLine(kind, operation, name, pieces, text, pane, font);
        return;
    }
    // The pending lines are shown and the pane then scrolls to its newest line.
    conversations_.WriteLine(kind, operation, name, pieces, text, pane, font);
    ShowWaitingLines();
    view_.ShowNewestLine(pane);
}

// Returns true when the line is dealt with here because the room has no tab, and false so the
// caller writes it into the room's tab. Within the limiter's allowance the line goes to the status
// view; past it the line is dropped, and a timer is started once so a note of the drops comes
// later.
bool TNetwork::ShowStrayRoomLine(const QString& room, LineKind kind, const QString& nickname,
                                 const QString& text) {
    if (conversations_.FindConversationTab(room) != nullptr) {
        return false;
    }
    if (!strayRoomLines_.Allow()) {
        if (!strayNoteTimer_.isActive()) {
            strayNoteTimer_.start(std::chrono::milliseconds(TStrayRoomLines::kWindowMs));
        }
        return true;
    }
    // The note of earlier dropped lines comes before the new line, so the status view keeps their
    // order.
    ShowDroppedStrayLines();
    AddStatusMessage(TStrayRoomLines::StatusLine(room, kind, nickname, text));
    return true;
}

void TNetwork::ShowDroppedStrayLines() {
    // An empty note means nothing was dropped, so nothing is shown.
    if (const QString note = strayRoomLines_.TakeDroppedNote(); !note.isEmpty()) {
        AddStatusNotice(note);
    }
}

QDateTime TNetwork::LineTime() const {
    if (!lineTime_) {
        return QDateTime::currentDateTime();
    }
    // The count is read as milliseconds since the epoch in UTC, and shown in local time.
    return QDateTime::fromMSecsSinceEpoch(lineTime_->time_since_epoch().count(), QTimeZone::utc())
        .toLocalTime();
}

bool TNetwork::LineSaidEarlier() const {
    // A line the server kept for us (a bouncer plays back what was said while we were away)
    // shows when it was said, whatever the settings: else it reads as if said now.
    constexpr qint64 kEarlierMs = 60000;
    // A line stamped 90 s ago gives 90000 > 60000 and is stamped; one exactly 60 s old is not.
    return lineTime_ && LineTime().msecsTo(QDateTime::currentDateTime()) > kEarlierMs;
}

void TNetwork::AddRoomMessage(const QString& room, const QString& nickname, const QString& text) {
    // A message framed as an action goes down the action path, which does its own stray check.
    if (const auto action = TConversations::ActionText(text)) {
        AddRoomAction(room, nickname, *action);
        return;
    }
    if (ShowStrayRoomLine(room, LineKind::Message, nickname, text)) {
        return;
    }
    // Only lines that reach a room tab note their speaker for nickname completion; notices never
    // do.
    nicknameCompletion_.NoteSpeaker(room, nickname);
    WriteConversationLine(ConversationKind::Room, LineKind::Message, "AddRoomMessage", room,
                          nickname, text);
}

void TNetwork::AddRoomAction(const QString& room, const QString& nickname, const QString& text) {
    if (ShowStrayRoomLine(room, LineKind::Action, nickname, text)) {
        return;
    }
    nicknameCompletion_.NoteSpeaker(room, nickname);
    WriteConversationLine(ConversationKind::Room, LineKind::Action, "AddRoomAction", room, nickname,
                          text);
}

void TNetwork::AddRoomNotice(const QString& room, const QString& nickname, const QString& text) {
    if (ShowStrayRoomLine(room, LineKind::Notice, nickname, text)) {
        return;
    }
    WriteConversationLine(ConversationKind::Room, LineKind::Notice, "AddRoomNotice", room, nickname,
                          text);
}

void TNetwork::AddPrivateMessage(const QString& name, const QString& nickname,
                                 const QString& text) {
    // Private lines take no stray check: each one is written whether or not a tab is open for it.
    if (const auto action = TConversations::ActionText(text)) {
        AddPrivateAction(name, nickname, *action);
        return;
    }
    WriteConversationLine(ConversationKind::Private, LineKind::Message, "AddPrivateMessage", name,
                          nickname, text);
}

void TNetwork::AddPrivateAction(const QString& name, const QString& nickname, const QString& text) {
    WriteConversationLine(ConversationKind::Private, LineKind::Action, "AddPrivateAction", name,
                          nickname, text);
}

void TNetwork::AddPrivateNotice(const QString& name, const QString& nickname, const QString& text) {
    WriteConversationLine(ConversationKind::Private, LineKind::Notice, "AddPrivateNotice", name,
                          nickname, text);
}

// --- user list ---

void TNetwork::AddRoomUser(const QString& room, const QString& nickname) {
    // The kept names are updated even when the room's list is not on screen, so RoomShown can fill
    // it later. A nickname already in the shown list is not added twice, a failure is logged, and
    // the join sound plays either way.
    roomNames_.Add(room, nickname);
    try {
        TShownUserList* list = view_.ShownUserList(*this, room);
        if (list != nullptr && !list->Contains(nickname)) {
            list->Add(nickname);
        }
    } catch (...) {
        AppendErrorLog("Exception Thrown Adding To Active User List User - " + nickname);
    }
    if (SettingOn(QStringLiteral("SndJoinChk"))) {
        DoSound(2);
    }
}

void TNetwork::RemoveRoomUser(const QString& room, const QString& nickname) {
    // The kept names change first; the loop then removes every entry for the nickname until Remove
    // reports none left.
    roomNames_.Remove(room, nickname);
    try {
        if (TShownUserList* list = view_.ShownUserList(*this, room)) {
            // A list that names a user twice loses both entries.
            while (list->Remove(nickname)) {
            }
        }
    } catch (...) {
        AppendErrorLog("Exception Thrown Removing From Active User List User - " + nickname);
    }
    if (SettingOn(QStringLiteral("SndQuitChk"))) {
        DoSound(1);
    }
}

void TNetwork::ApplyUserModeChange(const QString& line) {
    // Parses the line under the server's own rules; a line that is no user mode change returns
    // without showing anything.
    const std::optional<userlist::ModeChange> change = userlist::ParseModeChange(line, features_);
    if (!change) {
        return;
    }
    AddRoomNotice(change->channel, "SYSTEM",
                  "*** Mode changed for " + change->nickname + " " + change->modes);
    for (const userlist::SignChange& sign : change->signs) {
        // The kept names take the sign changes before the shown list, so a list refilled later
        // matches.
        roomNames_.SetSign(change->channel, sign.nickname, sign.sign, sign.on);
    }
    try {
        if (TShownUserList* list = view_.ShownUserList(*this, change->channel)) {
            for (const userlist::SignChange& sign : change->signs) {
                // A user the list has missed is in the room all the same.
                if (!list->SetSign(sign.nickname, sign.sign, sign.on)) {
                    // With sign "@" and nickname "ann", a sign set on adds "@ann" and a sign set
                    // off adds "ann".
                    list->Add(sign.on ? sign.sign + sign.nickname : sign.nickname);
                }
            }
        }
    } catch (const std::exception& e) {
        AppendErrorLog("Exception (User Mode Change) Modify User List Error User - " +
                       change->nickname + " Type: " + Described(e));
    }
}
