// What the window makes of the server's channel, message and notice events.
#include "Network.h"

#include "FormatCodes.h"
#include "RoomTopic.h"
#include "Settings.h"

namespace {

const QString kSystem = QStringLiteral("SYSTEM");

} // namespace

void TNetwork::IdIRC1Join(TIdContext*, const QString& ANickname, const QString& AHost,
                          const QString& AChannel) {
    if (ANickname != CurrentNickname) {
        if (!Ignores(filters::IgnoreType::Joins, ANickname, AHost)) {
            AddRoomNotice(AChannel, kSystem, "*** " + ANickname + " has joined the room.");
        }
        AddRoomUser(AChannel, ANickname);
        return;
    }
    joinedRooms_.Add(AChannel);
    roomNames_.Joined(AChannel);
    TConversationTab* tab = conversations_.FindConversationTab(AChannel);
    if (tab == nullptr) {
        tab = &AddConversationTab(AChannel, "Switch to: " + AChannel, tabimage::Room, false);
    }
    AddStatusNotice("*** You have joined room " + AChannel);
    AddRoomNotice(AChannel, kSystem, "*** You have joined room " + AChannel);
    NoteOwnJoin(AChannel);
    // A room the user asked for is shown; one the server put us in waits for a click.
    if (requestedJoins_.Take(AChannel)) {
        view_.ShowTab(*this, tab->id);
    }
}

void TNetwork::IdIRC1Part(TIdContext*, const QString& ANickname, const QString& AHost,
                          const QString& AChannel) {
    if (ANickname == CurrentNickname) {
        joinedRooms_.Remove(AChannel);
        roomNames_.Left(AChannel);
    }
    // Our own part of a room we have left already (its tab and log are gone) writes nothing: the
    // line would start a new log that shows again when the room is joined next.
    if (ANickname == CurrentNickname ? conversations_.FindConversationTab(AChannel) != nullptr
                                     : !Ignores(filters::IgnoreType::Joins, ANickname, AHost)) {
        AddRoomNotice(AChannel, kSystem, "*** " + ANickname + " has left the room.");
    }
    RemoveRoomUser(AChannel, ANickname);
}

void TNetwork::IdIRC1Kick(TIdContext*, const QString& ANickname, const QString&,
                          const QString& AChannel, const QString& ATarget, const QString& AReason) {
    // For a room without a tab the room's own line below is the one status line.
    if (conversations_.FindConversationTab(AChannel) != nullptr) {
        AddStatusMessage("*** " + ATarget + " was Kicked from room " + AChannel + " by " +
                         ANickname + " (" + AReason + ")");
    }
    AddRoomNotice(AChannel, kSystem,
                  "*** " + ATarget + " was Kicked by " + ANickname + " (" + AReason + ")");
    RemoveRoomUser(AChannel, ATarget);
    if (ATarget == CurrentNickname) {
        joinedRooms_.Remove(AChannel);
        roomNames_.Left(AChannel);
        AddRoomNotice(AChannel, kSystem,
                      "*** To rejoin this room click the Rooms button and select " + AChannel +
                          " from the list.");
    }
}

void TNetwork::IdIRC1Kill(TIdContext*, const QString& ANicknameFrom, const QString&,
                          const QString& ANicknameTo, const QString& AReason) {
    AddStatusMessage("*** " + ANicknameTo + " was Killed by " + ANicknameFrom + " (" + AReason +
                     ")");
}

void TNetwork::IdIRC1Quit(TIdContext*, const QString& ANickname, const QString& AHost,
                          const QString& AReason) {
    if (ANickname == CurrentNickname) {
        AddStatusNotice("*** You have QUIT. (" + AReason + ")");
        return;
    }
    roomNames_.RemoveEverywhere(ANickname);
    TShownUserList* list = view_.ShownUserList(*this, QString());
    if (list == nullptr) {
        return;
    }
    const QString room = list->Room();
    const bool ignored = Ignores(filters::IgnoreType::Joins, ANickname, AHost);
    while (const std::optional<QString> entry = list->Remove(ANickname)) {
        if (ignored) {
            continue;
        }
        // An operator keeps the sign in the line; the other signs are dropped.
        const QString who = entry->startsWith(QLatin1Char('@')) ? "@" + ANickname : ANickname;
        AddRoomNotice(room, kSystem, "*** " + who + " has Quit. (" + AReason + ")");
    }
}

void TNetwork::IdIRC1NicknameChange(TIdContext*, const QString& AOldNickname, const QString&,
                                    const QString& ANewNickname) {
    AddStatusMessage("*** " + AOldNickname + " is now known as " + ANewNickname);
    if (AOldNickname == CurrentNickname) {
        CurrentNickname = ANewNickname;
        nicknames_.Changed(ANewNickname);
    }
    roomNames_.Rename(AOldNickname, ANewNickname);
    TShownUserList* list = view_.ShownUserList(*this, QString());
    if (list != nullptr && list->Rename(AOldNickname, ANewNickname)) {
        AddRoomNotice(list->Room(), kSystem,
                      "*** " + AOldNickname + " is now known as " + ANewNickname);
    }
    // Our own change renames no private chat. A name that is a room's is no private chat's: its
    // tab is the room's, and a chat never turns into a room.
    if (CurrentNickname == ANewNickname || conversations_.IsRoomName(AOldNickname) ||
        conversations_.IsRoomName(ANewNickname)) {
        return;
    }
    TConversationTab* tab = conversations_.FindConversationTab(AOldNickname);
    if (tab == nullptr || AOldNickname == ANewNickname) {
        return;
    }
    // The chat's log goes by the tab's caption, which may spell the name otherwise.
    const QString oldName = tab->caption;
    // A new spelling the server counts as the same name ("[bob]" to "{bob}") finds this chat.
    const TConversationTab* other = conversations_.FindConversationTab(ANewNickname);
    if (other != tab && (other != nullptr || conversations_.Logs().Has(ANewNickname))) {
        JoinPrivateChats(*tab, ANewNickname);
        return;
    }
    tab->caption = ANewNickname;
    tab->hint = "Switch to: " + ANewNickname;
    TabChanged(*tab);
    if (!conversations_.Logs().Rename(oldName, ANewNickname) &&
        conversations_.Logs().Has(ANewNickname) && conversations_.Logs().Has(oldName)) {
        // Both logs are kept; the tab now reads the new name's log.
        AppendErrorLog("RENAME ERROR - Log Kept (NicknameChange) " +
                       logStore_.ConversationLogPath(oldName) +
                       " Exists: " + logStore_.ConversationLogPath(ANewNickname));
    }
}

// A private chat whose partner took a name that already has a chat joins that chat: its lines
// follow the other's, after a line that says so, and its tab goes. Should the logs not join,
// the chat keeps its tab and its name, so no line is lost and no two tabs share a caption.
void TNetwork::JoinPrivateChats(TConversationTab& tab, const QString& newNickname) {
    const QString oldNickname = tab.caption;
    const bool shown = IsShown(ConversationKind::Private, oldNickname) ||
                       IsShown(ConversationKind::Private, newNickname);
    const QString note = "*** " + oldNickname + " is now known as " + newNickname +
                         "; the chat with " + oldNickname + " follows.";
    const QList<richtext::Piece> pieces =
        TConversations::Render(LineKind::Notice, kSystem, note, LineStyle());
    if (!conversations_.Logs().Join(oldNickname, newNickname, pieces,
                                    view_.PaneDocument(ConversationKind::Private)->defaultFont())) {
        return;
    }
    TConversationTab* joined = conversations_.FindConversationTab(newNickname);
    if (joined == nullptr) {
        // The other chat had a log but no tab: this tab takes its name.
        tab.caption = newNickname;
        tab.hint = "Switch to: " + newNickname;
        TabChanged(tab);
        joined = conversations_.FindConversationTab(newNickname);
    } else {
        RemoveConversationTab(tab.id);
    }
    // A pane showing either chat shows the joined one, read again from its log.
    if (shown && joined != nullptr) {
        view_.ShowTab(*this, joined->id);
    }
}

void TNetwork::IdIRC1Topic(TIdContext*, const QString& ANickname, const QString& AHost,
                           const QString& AChannel, const QString& ATopic) {
    // For a room without a tab the room's own line below is the one status line.
    if (conversations_.FindConversationTab(AChannel) != nullptr) {
        AddStatusMessage(QStringLiteral("--- [Room Topic] ---"));
        AddStatusMessage("Nickname: " + ANickname);
        AddStatusMessage("Host: " + AHost);
        AddStatusMessage("Channel: " + AChannel);
        AddStatusMessage("Topic: " + ATopic);
    }
    AddRoomNotice(AChannel, ANickname, "*** Topic (" + ANickname + ") " + ATopic);
}

// The topic the server tells on a join: a block in the status view, and the same at the top of
// the room, under the join line. A room without a tab (the answer to a typed TOPIC request) gets
// no log for it.
void TNetwork::RawRoomTopic(const QString& line) {
    const std::optional<roomtopic::Topic> topic = roomtopic::ParseTopic(line);
    if (!topic) {
        return;
    }
    wireNames_.Note(topic->room, rawLineInWindows1252_);
    AddStatusBlock(QStringLiteral("--- [Room Topic] ---"),
                   {"Channel: " + topic->room, "Topic: " + topic->text});
    if (conversations_.FindConversationTab(topic->room) != nullptr) {
        AddRoomNotice(topic->room, kSystem, "*** Topic: " + topic->text);
    }
}

void TNetwork::RawRoomTopicSetBy(const QString& line) {
    const std::optional<roomtopic::SetBy> setBy = roomtopic::ParseSetBy(line);
    if (!setBy) {
        return;
    }
    const QString when = setBy->when.isValid() ? roomtopic::ShownTime(setBy->when) : QString();
    AddStatusMessage("Set by: " + setBy->nickname);
    if (!when.isEmpty()) {
        AddStatusMessage("Set on: " + when);
    }
    if (conversations_.FindConversationTab(setBy->room) != nullptr) {
        AddRoomNotice(setBy->room, kSystem,
                      "*** Topic set by " + setBy->nickname +
                          (when.isEmpty() ? QString() : " on " + when));
    }
}

void TNetwork::IdIRC1PrivateMessage(TIdContext*, const QString& ANicknameFrom, const QString& AHost,
                                    const QString& ANicknameTo, const QString& AMessage) {
    if (Ignores(MessageType(ANicknameTo, AMessage), ANicknameFrom, AHost)) {
        return;
    }
    if (TakeCtcpRequest(ANicknameFrom, AMessage)) {
        return; // no tab is opened or marked for a request
    }
    if (const auto target = features_.ReadStatusTarget(ANicknameTo)) {
        // To the room's operators (or voiced users): the room's line says to whom it went.
        const QString mark = "[" + ANicknameTo + "]";
        if (const std::optional<QString> action = TConversations::ActionText(AMessage)) {
            AddRoomAction(target->room, ANicknameFrom, " " + mark + *action);
        } else {
            AddRoomMessage(target->room, ANicknameFrom, mark + " " + AMessage);
        }
        return;
    }
    if (conversations_.IsRoomName(ANicknameTo)) {
        AddRoomMessage(ANicknameTo, ANicknameFrom, AMessage);
        return;
    }
    if (conversations_.IsRoomName(ANicknameFrom)) {
        // A sender named like a room gets no chat: its tab and log would be the room's.
        AddStatusMessage("*** Message From " + ANicknameFrom + ": " + AMessage);
        return;
    }
    if (TConversationTab* tab = conversations_.FindConversationTab(ANicknameFrom)) {
        if (tab->image == tabimage::PrivateNormal) {
            tab->flashing = true;
            tab->image = tabimage::PrivateAttention;
            TabChanged(*tab);
        }
    } else if (conversations_.CountOpenedByOthers() >= MostPrivateChats()) {
        // Past the limit a new sender gets no tab and no log: the message shows in the status
        // view.
        const std::optional<QString> action = TConversations::ActionText(AMessage);
        AddStatusNotice("*** Private chat limit reached (" + QString::number(MostPrivateChats()) +
                        "): no private chat opened for " + ANicknameFrom);
        AddStatusMessage(action ? "* " + ANicknameFrom + " " + *action
                                : "<" + ANicknameFrom + "> " + AMessage);
        return;
    } else {
        AddConversationTab(ANicknameFrom, "Switch to " + ANicknameFrom, tabimage::PrivateAttention,
                           true)
            .openedByOthers = true;
    }
    AddPrivateMessage(ANicknameFrom, ANicknameFrom, AMessage);
    const std::optional<QString> action = TConversations::ActionText(AMessage);
    view_.AlertPrivateMessage(
        *this, ANicknameFrom,
        richtext::StripFormatCodes(action ? "* " + ANicknameFrom + *action
                                          : "<" + ANicknameFrom + "> " + AMessage));
}

int TNetwork::MostPrivateChats() const {
    return Settings().Number(QStringLiteral("MostPrivateChats"));
}

void TNetwork::IdIRC1Notice(TIdContext*, const QString& ANicknameFrom, const QString& AHost,
                            const QString& ANicknameTo, const QString& ANotice) {
    // Before registration the server addresses its notices to "AUTH" or to "*".
    if (ANicknameTo.toUpper() == QStringLiteral("AUTH") || ANicknameTo == QStringLiteral("*")) {
        AddStatusMessage(ANotice);
        return;
    }
    if (Ignores(filters::IgnoreType::Notices, ANicknameFrom, AHost)) {
        return;
    }
    if (TakeCtcpReply(ANicknameFrom, ANotice)) {
        return;
    }
    if (const auto target = features_.ReadStatusTarget(ANicknameTo)) {
        AddRoomNotice(target->room, ANicknameFrom,
                      "[" + ANicknameTo + "] " + ANotice + " (" + AHost + ")");
        return;
    }
    if (conversations_.IsRoomName(ANicknameTo)) {
        AddRoomNotice(ANicknameTo, ANicknameFrom, ANotice + " (" + AHost + ")");
        return;
    }
    if (conversations_.IsRoomName(ANicknameFrom)) {
        // A sender named like a room writes nothing into the room.
        AddStatusMessage("*** Notice From " + ANicknameFrom + ": " + ANotice);
        return;
    }
    // Every tab of the sender gets the steady attention picture; a notice never flashes.
    bool senderHasTab = false;
    for (TConversationTab& tab : conversations_.Tabs()) {
        if (!conversations_.SamePrivateName(tab.caption, ANicknameFrom) ||
            tab.id == conversations_.StatusTab().id) {
            continue;
        }
        senderHasTab = true;
        if (tab.image == tabimage::PrivateNormal) {
            tab.image = tabimage::PrivateAttention;
            TabChanged(tab);
        }
    }
    // A notice never opens a tab: without one (services, the server) it would be seen nowhere.
    if (!senderHasTab) {
        AddStatusMessage("*** Notice From " + ANicknameFrom + ": " + ANotice);
    }
    AddPrivateNotice(ANicknameFrom, ANicknameFrom, ANotice + " (" + AHost + ")");
}
