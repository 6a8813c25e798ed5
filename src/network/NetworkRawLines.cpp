// The server's replies that have no event of their own: read from every raw line.
#include "Network.h"

#include "RawLineMask.h"
#include "ServerReplyBlocks.h"
#include "TextCodec.h"

using textcodec::TrimControls;

namespace {

// The part after the first ":", or the whole line when it has none.
QString AfterColon(const QString& line) {
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    return colon < 0 ? line : line.mid(colon + 1);
}

constexpr int kLongestNetworkName = 60;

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
    void (TNetwork::*apply)(const QString& line);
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
    {Code::Prefix, "001", &TNetwork::RawFirstWelcome},
    {Code::Prefix, "002", &TNetwork::RawWelcomeLine},
    {Code::Prefix, "003", &TNetwork::RawWelcomeLine},
    {Code::Prefix, "005", &TNetwork::RawServerFeatures},
    {Code::Prefix, "301", &TNetwork::RawAwayReply},
    {Code::Prefix, "305", &TNetwork::RawNotAway},
    {Code::Prefix, "306", &TNetwork::RawAway},
    {Code::Prefix, "321", &TNetwork::RawBeginRoomList},
    {Code::Prefix, "322", &TNetwork::RawRoomRow},
    {Code::Prefix, "323", &TNetwork::RawEndRoomList},
    {Code::Prefix, "332", &TNetwork::RawRoomTopic},
    {Code::Prefix, "333", &TNetwork::RawRoomTopicSetBy},
    {Code::Prefix, "353", &TNetwork::RawNames},
    {Code::Prefix, "366", &TNetwork::RawEndOfNames},
    {Code::Prefix, "422", &TNetwork::RawNoMotd},
    {Code::Prefix, "43", &TNetwork::RawNicknameError},
    {Code::Prefix, "MODE", &TNetwork::ApplyUserModeChange},
    // Capabilities and the account login: the engine's business, and what it makes of them
    // shows through its events.
    {Code::Prefix, "CAP ", &TNetwork::RawTakenByEngine},
    {Code::Prefix, "AUTHENTICATE", &TNetwork::RawTakenByEngine},
    {Code::Prefix, "90", &TNetwork::RawTakenByEngine},
    {Code::Prefix, "421 ", &TNetwork::RawUnknownCommand},
    {Code::Numeric400To599, "", &TNetwork::RawCommandError},
};

} // namespace

void TNetwork::IdIRC1Raw(TIdContext*, bool AIn, const QString& AMessage) {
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
    if (!AIn) {
        return;
    }
    const bool inBlock = replyBlocks_.Take(AMessage);
    FollowWhoIs(); // an answer this line ended unfinished shows before the line's own effect
    if (inBlock || RawRoomListRefused(AMessage)) {
        return;
    }
    for (const RawRule& rule : kRawRules) {
        if (Matches(rule, AMessage)) {
            (this->*rule.apply)(AMessage);
            return;
        }
    }
}

void TNetwork::RawWelcomeLine(const QString& line) {
    AddStatusMessage("*** " + AfterColon(line));
}

void TNetwork::RawAwayReply(const QString& line) {
    const QString recipientOn = TrimControls(WithoutFirstWord(TrimControls(line)));
    const QString awayOn = TrimControls(WithoutFirstWord(recipientOn));
    const QString nickname = TrimControls(awayOn.section(QLatin1Char(' '), 0, 0));
    if (!conversations_.IsRoomName(nickname)) { // a room's log is no one's private chat
        AddPrivateNotice(nickname, CurrentNickname, "[Away] " + AfterColon(line));
    }
    AddStatusMessage("*** IS AWAY - " + line);
}

void TNetwork::ShowAwayState(bool away, const QString& statusLine) {
    state_.title = "Norvale IRC - " + HostText() + (away ? QStringLiteral(" [AWAY]") : QString());
    away_ = away;
    state_.away = away;
    StateChanged();
    AddStatusMessage(statusLine);
}

void TNetwork::RawNotAway(const QString& line) {
    ShowAwayState(false, "*** NOT AWAY - " + AfterColon(line));
}

void TNetwork::RawAway(const QString& line) {
    ShowAwayState(true, "*** AWAY - " + AfterColon(line));
}

void TNetwork::RawBeginRoomList(const QString&) {
    if (TRoomListView* list = view_.RoomList(*this)) {
        list->BeginRoomList();
    }
}

// "322 <recipient> <room> <users> :<description>"; the name and the count keep the blank after
// them, as the list shows and joins them. A name that a JOIN would read as something else
// (several rooms, or one too long) is no room to offer.
void TNetwork::RawRoomRow(const QString& line) {
    const auto takeWithBlank = [](QString& rest) {
        const qsizetype blank = rest.indexOf(QLatin1Char(' '));
        const QString word = blank < 0 ? QString() : rest.left(blank + 1);
        rest.remove(0, word.size());
        return word;
    };
    TRoomListView* list = view_.RoomList(*this);
    if (list == nullptr) {
        return;
    }
    QString rest = WithoutFirstWord(line.mid(4));
    const QString name = takeWithBlank(rest);
    const QString description = AfterColon(rest);
    const QString users = takeWithBlank(rest);
    if (name.size() >= 2 && name.startsWith(QLatin1Char('#')) &&
        RoomNameForCommand(name.trimmed())) {
        wireNames_.Note(name, rawLineInWindows1252_); // a join from the list sends it back
        list->AddRoomRow(name, users, description);
    } else {
        list->StepRoomListProgress();
    }
}

void TNetwork::RawEndRoomList(const QString&) {
    if (TRoomListView* list = view_.RoomList(*this)) {
        list->EndRoomList();
    }
}

void TNetwork::RawNames(const QString& line) {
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
    TShownUserList* list = view_.ShownUserList(*this, room);
    if (list == nullptr) {
        return;
    }
    if (afresh) {
        list->Clear();
    }
    // Each name goes to its sorted place: sorting the whole list again for every line would cost
    // a large room's list over and over.
    for (const QString& name : names) {
        list->Add(name);
    }
}

// The server's rules come before any room is joined; a list already shown is sorted by them,
// again only when a line changed them. The network's name may come with any line.
void TNetwork::RawServerFeatures(const QString& line) {
    const int rules = features_.RulesRevision();
    if (!features_.ReadIsupport(line)) {
        return;
    }
    NoteNetworkName();
    if (features_.RulesRevision() != rules) {
        if (TShownUserList* list = view_.ShownUserList(*this, QString())) {
            list->RulesChanged();
        }
    }
}

void TNetwork::ForgetServerFeatures() {
    // The network keeps its name while it is disconnected: its tabs still say whose they are.
    features_.Clear();
    if (TShownUserList* list = view_.ShownUserList(*this, QString())) {
        list->RulesChanged();
    }
}

void TNetwork::NoteNetworkName() {
    // Shown on the network's tab: a name of reasonable length, without control characters.
    const QString name =
        TrimControls(features_.Value(QStringLiteral("NETWORK")).value_or(QString()))
            .left(kLongestNetworkName);
    if (name != networkName_) {
        networkName_ = name;
        emit NameChanged();
    }
}

// "366 <recipient> <room> :End of NAMES list"
void TNetwork::RawEndOfNames(const QString& line) {
    roomNames_.EndOfNames(ReplyParameters(line).value(1));
}

void TNetwork::RawNoMotd(const QString& line) {
    AddStatusMessage("*** " + AfterColon(line));
}

// A listing the server refuses never gets its end reply: the dialog leaves its listing state
// here instead, and the status view says why.
bool TNetwork::RawRoomListRefused(const QString& line) {
    TRoomListView* list = view_.RoomList(*this);
    if (list == nullptr || !list->IsListing() || !RefusesRoomList(line)) {
        return false;
    }
    list->EndRoomList();
    AddStatusNotice("*** Room List Refused - " + line);
    if (SettingOn(QStringLiteral("SndErrorChk"))) {
        DoSound(3);
    }
    return true;
}

void TNetwork::RawNicknameError(const QString& line) {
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
void TNetwork::RawUnknownCommand(const QString& line) {
    const QStringList parameters = ReplyParameters(line);
    if (parameters.size() >= 2 && parameters[1].compare("CAP", Qt::CaseInsensitive) == 0) {
        return;
    }
    RawCommandError(line);
}

void TNetwork::RawCommandError(const QString& line) {
    AddStatusNotice("*** Command Error - " + line);
    if (SettingOn(QStringLiteral("SndErrorChk"))) {
        DoSound(3);
    }
}
