// What the user does on a network: say something, join, leave or open a conversation, send a
// raw line, change nickname or away state. The window asks and checks; these act.
#include "Network.h"

#include "MessageSplit.h"
#include "RawLineMask.h"
#include "Settings.h"
#include "TextCodec.h"

bool TNetwork::CanSay(ConversationKind kind, const QString& target) {
    if (!CheckConnectedForCommand(kind, target)) {
        return false;
    }
    if (kind == ConversationKind::Room && !joinedRooms_.Contains(target)) {
        // Kicked, parted or from an ended connection: the server would drop the line.
        AddRoomNotice(target, "SYSTEM",
                      QStringLiteral("*** You are not in this room. Join it again from Rooms."));
        return false;
    }
    return true;
}

bool TNetwork::CheckConnectedForCommand(ConversationKind kind, const QString& conversation) {
    // Before the welcome the server takes no messages either.
    if (IdIRC1->Connected() && nicknames_.Registered()) {
        return true;
    }
    AddPaneNotice(kind, conversation, QStringLiteral("*** You Are Not Connected"));
    return false;
}

void TNetwork::AddPaneNotice(ConversationKind kind, const QString& conversation,
                             const QString& line) {
    switch (kind) {
    case ConversationKind::Room:
        AddRoomNotice(conversation, "SYSTEM", line);
        break;
    case ConversationKind::Private:
        AddPrivateNotice(conversation, "SYSTEM", line);
        break;
    case ConversationKind::Status:
        AddStatusNotice(line);
        break;
    }
}

bool TNetwork::Say(ConversationKind kind, const QString& target, const QString& text, bool action) {
    const std::string to = NameBytes(target);
    const std::size_t room = messagesplit::TextRoom(OwnPrefixBytes(), to.size(), action);
    const QString failureTag = "CONNECTION ERROR (Send Message [" + target + "]) ";
    // A text longer than a line can carry goes as several messages, each echoed as it goes.
    for (const std::string& part : messagesplit::Split(text.toStdString(), room)) {
        const std::string body = action ? "\x01" + std::string("ACTION ") + part + "\x01" : part;
        std::string line = "PRIVMSG " + to + " :" + body;
        // The echo hides a password sent to the nickname service; the line carries it.
        QueueLine(std::move(line), failureTag,
                  [this, kind, target, action,
                   shown = MaskedMessage(target, QString::fromStdString(part))] {
                      if (kind == ConversationKind::Room) {
                          action ? AddRoomAction(target, CurrentNickname, shown)
                                 : AddRoomMessage(target, CurrentNickname, shown);
                      } else {
                          action ? AddPrivateAction(target, CurrentNickname, shown)
                                 : AddPrivateMessage(target, CurrentNickname, shown);
                      }
                  });
    }
    return true;
}

void TNetwork::JoinRoom(const QString& room, const QString& key) {
    requestedJoins_.Ask(room);
    const std::string name = NameBytes(room);
    if (IdIRC1->IsChannelName(name)) {
        QueueLine(key.isEmpty() ? "JOIN " + name : "JOIN " + name + " " + key.toStdString(),
                  "CONNECTION ERROR (Join Room [" + room + "]) ");
    }
}

std::optional<std::string> TNetwork::RoomNameForCommand(const QString& room) const {
    std::string name = NameBytes(room);
    if (!TIdIRC::IsValidChannelName(name, std::size_t(features_.RoomNameLimit()))) {
        return std::nullopt;
    }
    return name;
}

void TNetwork::LeaveRoom(const QString& room, const QString& reason) {
    AddStatusNotice("*** You have left room " + room);
    view_.ShowTab(*this, conversations_.StatusTab().id);
    if (const std::optional<std::string> name = RoomNameForCommand(room)) {
        QueueLine(reason.isEmpty() ? "PART " + *name
                                   : "PART " + *name + " :" + reason.toStdString(),
                  "CONNECTION ERROR (Leave Room [" + room + "]) ");
    }
    EndConversation(room);
}

void TNetwork::EndConversation(const QString& name) {
    view_.ShowTab(*this, conversations_.StatusTab().id);
    if (const TConversationTab* tab = conversations_.FindConversationTab(name)) {
        RemoveConversationTab(tab->id);
    }
    if (!conversations_.Logs().Delete(name)) {
        AppendErrorLog("Warning - Error Deleting (May not exist) " +
                       logStore_.ConversationLogPath(name));
    }
}

void TNetwork::OpenConversationTab(const QString& name) {
    const QString caption = features_.WithoutSigns(name);
    if (const TConversationTab* tab = conversations_.FindConversationTab(caption)) {
        view_.ShowTab(*this, tab->id);
        return;
    }
    const TConversationTab& tab =
        AddConversationTab(caption, "Switch to: " + caption, tabimage::PrivateAttention, false);
    view_.ShowTab(*this, tab.id);
}

void TNetwork::SendTypedLine(const std::string& line, std::function<void()> sent) {
    QueueLine(line,
              "CONNECTION ERROR (Typed Command [" + MaskedForLog(textcodec::DecodeWireText(line)) +
                  "]) ",
              std::move(sent));
}

void TNetwork::SendLineOrDisconnect(const QString& line, const QString& errorTag) {
    QueueLine(line.toStdString(), errorTag);
}

void TNetwork::SendRawLine(const QString& text) {
    if (text.isEmpty()) {
        return;
    }
    // The line is repeated without its password, on the screen as in the error log.
    AddStatusMessage("*** Sending Raw Server Message: " + MaskedForLog(text));
    SendLineOrDisconnect(text, "CONNECTION ERROR (Send Raw Message [" + MaskedForLog(text) + "]) ");
}

void TNetwork::ChangeNickname(const QString& nickname) {
    AddStatusMessage("*** Changing Username/Nickname To: " + nickname);
    SendLineOrDisconnect("NICK " + nickname,
                         "CONNECTION ERROR (Change Username [" + nickname + "]) ");
}

void TNetwork::SetNotAway() {
    SendLineOrDisconnect(QStringLiteral("AWAY"),
                         QStringLiteral("CONNECTION ERROR (Set Not Away) "));
}

QString TNetwork::DefaultAwayMessage() const {
    return textcodec::TrimControls(Settings().Text(QStringLiteral("AwayMessage")));
}

void TNetwork::SetAway(const QString& message) {
    if (message.isEmpty()) {
        return;
    }
    // The message is the line's last parameter: with the ":" a message of several words is
    // kept whole.
    SendLineOrDisconnect("AWAY :" + message, "CONNECTION ERROR (Set Away [" + message + "]) ");
}
