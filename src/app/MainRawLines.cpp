// The server's replies that have no event of their own: read from every raw line.
#include "MainUnit.h"

#include "OptionsUnit.h"
#include "RawLineMask.h"
#include "RoomFrameUnit.h"
#include "RoomsListUnit.h"
#include "ServerReplyBlocks.h"
#include "TextCodec.h"
#include "UserList.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>

using textcodec::TrimControls;

namespace {

// The part after the first ":", or the whole line when it has none.
QString AfterColon(const QString& line) {
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    return colon < 0 ? line : line.mid(colon + 1);
}

// Drops the first word and the blank after it; a text without a blank is left empty.
QString WithoutFirstWord(const QString& text) {
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    return blank < 0 ? QString() : text.mid(blank + 1);
}

// A rule matches the line's first characters (its numeric or command word), or the numeric
// error range.
enum class Code { Prefix, Numeric400To599 };

struct RawRule {
    Code code;
    const char* literal; // unused for the numeric range
    void (TMainForm::*apply)(const QString& line);
};

bool Matches(const RawRule& rule, const QString& line) {
    switch (rule.code) {
    case Code::Prefix:
        return line.startsWith(QLatin1String(rule.literal)); // letter case counts
    case Code::Numeric400To599: {
        const int number = QStringView(line).left(3).toInt(); // 0 when not a number
        return number >= 400 && number <= 599;
    }
    }
    return false;
}

// In order: the first rule that matches is applied. The nickname errors (43x) are read before
// the general error range is reached.
const RawRule kRawRules[] = {
    {Code::Prefix, "001", &TMainForm::RawFirstWelcome},
    {Code::Prefix, "002", &TMainForm::RawWelcomeLine},
    {Code::Prefix, "003", &TMainForm::RawWelcomeLine},
    {Code::Prefix, "005", &TMainForm::RawServerFeatures},
    {Code::Prefix, "301", &TMainForm::RawAwayReply},
    {Code::Prefix, "305", &TMainForm::RawNotAway},
    {Code::Prefix, "306", &TMainForm::RawAway},
    {Code::Prefix, "321", &TMainForm::RawBeginRoomList},
    {Code::Prefix, "322", &TMainForm::RawRoomRow},
    {Code::Prefix, "323", &TMainForm::RawEndRoomList},
    {Code::Prefix, "332", &TMainForm::RawRoomTopic},
    {Code::Prefix, "333", &TMainForm::RawRoomTopicSetBy},
    {Code::Prefix, "353", &TMainForm::RawNames},
    {Code::Prefix, "366", &TMainForm::RawEndOfNames},
    {Code::Prefix, "422", &TMainForm::RawNoMotd},
    {Code::Prefix, "43", &TMainForm::RawNicknameError},
    {Code::Prefix, "MODE", &TMainForm::ApplyUserModeChange},
    // Capabilities and the account login: the engine's business, and what it makes of them
    // shows through its events.
    {Code::Prefix, "CAP ", &TMainForm::RawTakenByEngine},
    {Code::Prefix, "AUTHENTICATE", &TMainForm::RawTakenByEngine},
    {Code::Prefix, "90", &TMainForm::RawTakenByEngine},
    {Code::Prefix, "421 ", &TMainForm::RawUnknownCommand},
    {Code::Numeric400To599, "", &TMainForm::RawCommandError},
};

} // namespace

void TMainForm::IdIRC1Raw(TIdContext*, bool AIn, const QString& AMessage) {
    if (AIn && SettingOn(QStringLiteral("DebugInChk"))) {
        if (!std::exchange(secureNoted_, true)) {
            // Once per connection, before its first line: how it is secured.
            const TIdTlsInfo info = IdIRC1->TlsInfo();
            if (info.Secure) {
                AppendErrorLog(
                    "[Raw IN]: *** Secure connection: " + QString::fromStdString(info.Protocol) +
                    ", cipher " + QString::fromStdString(info.Cipher));
            }
        }
        AppendErrorLog("[Raw IN]: " + MaskedForLog(AMessage));
    } else if (!AIn && SettingOn(QStringLiteral("DebugOutChk"))) {
        AppendErrorLog("[Raw OUT]: " + MaskedForLog(AMessage));
    }
    if (TakeConnectionLine(AIn, AMessage)) {
        return;
    }
    if (!AIn || replyBlocks_.Take(AMessage) || RawRoomListRefused(AMessage)) {
        return;
    }
    for (const RawRule& rule : kRawRules) {
        if (Matches(rule, AMessage)) {
            (this->*rule.apply)(AMessage);
            return;
        }
    }
}

void TMainForm::RawWelcomeLine(const QString& line) {
    AddStatusMessage("*** " + AfterColon(line));
}

void TMainForm::RawAwayReply(const QString& line) {
    const QString recipientOn = TrimControls(WithoutFirstWord(TrimControls(line)));
    const QString awayOn = TrimControls(WithoutFirstWord(recipientOn));
    const QString nickname = TrimControls(awayOn.section(QLatin1Char(' '), 0, 0));
    if (!conversations_.IsRoomName(nickname)) { // a room's log is no one's private chat
        AddPrivateNotice(nickname, CurrentNickname, "[Away] " + AfterColon(line));
    }
    AddStatusMessage("*** IS AWAY - " + line);
}

void TMainForm::ShowAwayState(bool away, const QString& statusLine) {
    const QString host = textcodec::DecodeWireText(IdIRC1->Host());
    setWindowTitle("Norvale IRC - " + host + (away ? QStringLiteral(" [AWAY]") : QString()));
    away_ = away;
    ShowAwayMarks();
    AddStatusMessage(statusLine);
}

void TMainForm::RawNotAway(const QString& line) {
    ShowAwayState(false, "*** NOT AWAY - " + AfterColon(line));
}

void TMainForm::RawAway(const QString& line) {
    ShowAwayState(true, "*** AWAY - " + AfterColon(line));
}

void TMainForm::RawBeginRoomList(const QString&) {
    Rooms().BeginRoomList();
}

// "322 <recipient> <room> <users> :<description>"; the name and the count keep the blank after
// them, as the list shows and joins them.
void TMainForm::RawRoomRow(const QString& line) {
    const auto takeWithBlank = [](QString& rest) {
        const qsizetype blank = rest.indexOf(QLatin1Char(' '));
        const QString word = blank < 0 ? QString() : rest.left(blank + 1);
        rest.remove(0, word.size());
        return word;
    };
    QString rest = WithoutFirstWord(line.mid(4));
    const QString name = takeWithBlank(rest);
    const QString description = AfterColon(rest);
    const QString users = takeWithBlank(rest);
    if (name.size() >= 2 && name.startsWith(QLatin1Char('#'))) {
        wireNames_.Note(name, rawLineInWindows1252_); // a join from the list sends it back
        Rooms().AddRoomRow(name, users, description);
    } else {
        Rooms().StepRoomListProgress();
    }
}

void TMainForm::RawEndRoomList(const QString&) {
    Rooms().EndRoomList();
}

void TMainForm::RawNames(const QString& line) {
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    const QString head = (colon < 0 ? line : line.left(colon)).trimmed();
    // "353 <recipient> <kind> <room>": the room is the last word before the names.
    const QString room = head.section(QLatin1Char(' '), -1);
    const QStringList names = AfterColon(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // A large room's names come in several lines: the first one after the previous end of names
    // starts the list afresh, the others add to it.
    const bool afresh = roomNames_.AddNames(room, names);
    for (const QString& name : names) {
        wireNames_.Note(features_.WithoutSigns(name), rawLineInWindows1252_);
    }
    if (!IsShown(ConversationKind::Room, room)) {
        return;
    }
    panes::TUserList* list = RoomFrame1->UserList;
    if (afresh) {
        list->clear();
    }
    // Each name goes to its sorted place: sorting the whole list again for every line would cost
    // a large room's list over and over.
    for (const QString& name : names) {
        list->Add(name);
    }
}

// The server's rules come before any room is joined; a list already shown is sorted by them.
void TMainForm::RawServerFeatures(const QString& line) {
    if (features_.ReadIsupport(line)) {
        RoomFrame1->UserList->RulesChanged();
    }
}

void TMainForm::ForgetServerFeatures() {
    features_.Clear();
    RoomFrame1->UserList->RulesChanged();
}

// "366 <recipient> <room> :End of NAMES list"
void TMainForm::RawEndOfNames(const QString& line) {
    roomNames_.EndOfNames(ReplyParameters(line).value(1));
}

void TMainForm::RawNoMotd(const QString& line) {
    AddStatusMessage("*** " + AfterColon(line));
}

// A listing the server refuses never gets its end reply: the dialog leaves its listing state
// here instead, and the status view says why.
bool TMainForm::RawRoomListRefused(const QString& line) {
    if (RoomsForm == nullptr || !RoomsForm->IsListing() || !RefusesRoomList(line)) {
        return false;
    }
    RoomsForm->EndRoomList();
    AddStatusNotice("*** Room List Refused - " + line);
    if (SettingOn(QStringLiteral("SndErrorChk"))) {
        DoSound(3);
    }
    return true;
}

void TMainForm::RawNicknameError(const QString& line) {
    // Once registered, no nickname reply ends the connection ("nick change too fast" among
    // them): the nickname we have stays ours.
    if (nicknames_.Registered() || TNicknameChoice::IsRefusal(line)) {
        NicknameRefused(line, AfterColon(line));
        return;
    }
    AddStatusNotice("*** ERROR " + line);
    GoDisconnect();
}

// "421 <nick> CAP :Unknown command" answers the capability request of a server that has none;
// it registers as always.
void TMainForm::RawUnknownCommand(const QString& line) {
    const QStringList parameters = ReplyParameters(line);
    if (parameters.size() >= 2 && parameters[1].compare("CAP", Qt::CaseInsensitive) == 0) {
        return;
    }
    RawCommandError(line);
}

void TMainForm::RawCommandError(const QString& line) {
    AddStatusNotice("*** Command Error - " + line);
    if (SettingOn(QStringLiteral("SndErrorChk"))) {
        DoSound(3);
    }
}
