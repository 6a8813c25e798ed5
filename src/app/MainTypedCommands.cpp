// Commands typed in the panes' input boxes ("/join #room"). Each runs the procedure its menu item,
// button or dialog runs, with the same status lines and failures; the table of commands and the
// reading of a line are TTypedCommands'.
#include "MainUnit.h"

#include "Dialogs.h"
#include "IdIRC.h"
#include "IgnoreCommands.h"
#include "InputKeys.h"
#include "MessageSplit.h"
#include "OptionsUnit.h"
#include "PrivateFrameUnit.h"
#include "RawLineMask.h"
#include "RoomFrameUnit.h"
#include "StatusFrameUnit.h"
#include "TextCodec.h"
#include "UserList.h"

#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>

using Reading = TTypedCommands::Reading;

// Each input box gets its own keys, all sharing inputHistory_. The completion is fetched from
// shown_ at each use, so it follows whichever network is shown.
void TMainForm::BindInputKeys() {
    const auto completion = [this]() -> TNicknameCompletion& { return shown_->Completion(); };
    new TInputKeys(
        RoomFrame1->InputArea, inputHistory_, completion,
        [this] { return RoomFrame1->Username->text(); },
        [this] { return RoomFrame1->UserList->Entries(); },
        [this](const QString& text) { return SendPastedLines(ConversationKind::Room, text); });
    // In a private chat the one other person is the nickname to complete.
    new TInputKeys(
        PrivateFrame1->InputArea, inputHistory_, completion,
        [this] { return PrivateFrame1->Username->text(); },
        [this] { return QStringList{PrivateFrame1->Username->text()}; },
        [this](const QString& text) { return SendPastedLines(ConversationKind::Private, text); });
    // In a status view: the people of the network's private chats.
    new TInputKeys(
        StatusFrame1->InputArea, inputHistory_, completion, [] { return QString(); },
        [this] {
            // Names of every private tab of the shown network, with the status tab left out.
            QStringList names;
            for (const TConversationTab& tab : shown_->Conversations().Tabs()) {
                if (shown_->Conversations().KindOf(tab.caption) == ConversationKind::Private &&
                    tab.id != shown_->Conversations().StatusTab().id) {
                    names << tab.caption;
                }
            }
            return names;
        },
        [this](const QString& text) { return SendPastedLines(ConversationKind::Status, text); });
}

// Each case reads p[0], p[1] or p[2] without a size check, so the reading must carry as many
// parameters as the command's case reads. Commands that reuse a menu procedure (Nick, Away, Back,
// Quote/Raw, List) report failures as that procedure does: by dialog, not pane notice.
void TMainForm::RunTypedCommand(ConversationKind kind, const QString& conversation,
                                const Reading& reading) {
    TNetwork& net = *shown_; // the network of the pane the command is typed in
    const bool inRoom = kind == ConversationKind::Room;
    const QString room = inRoom ? conversation : QString(); // the room the command is typed in
    const QStringList& p = reading.parameters;
    // A room command's room: the one its first word names, or the one it is typed in.
    const QString roomNamed = p.isEmpty() || p[0].isEmpty() ? room : p[0];
    const auto usage = [&] {
        net.AddPaneNotice(kind, conversation, "*** Usage: " + reading.usage);
    };
    const auto connected = [&] { return net.CheckConnectedForCommand(kind, conversation); };
    const auto lastParameter = [](const QString& text) {
        // Puts the last parameter after a ":" so it may hold spaces, e.g. "go away" becomes " :go
        // away". Empty text adds nothing.
        return text.isEmpty() ? std::string() : " :" + text.toStdString();
    };

    if (reading.kind == Reading::Kind::WrongUse) {
        usage();
        return;
    }
    if (reading.kind == Reading::Kind::Unknown) {
        // Servers have many more commands: the line goes as typed, without its "/".
        if (connected()) {
            net.AddStatusMessage("*** Sending Unknown Command To Server: " +
                                 MaskedForLog(reading.text));
            net.SendTypedLine(reading.text.toStdString());
        }
        return;
    }
    switch (reading.command) {
    case TypedCommand::Join:
        if (connected())
            net.JoinRoom(p[0], p[1]);
        break;
    case TypedCommand::Part:
    case TypedCommand::Close: {
        // /close in a private chat closes its tab. In a room it leaves that room, and in a status
        // view there is no room, so usage is shown.
        if (reading.command == TypedCommand::Close && kind == ConversationKind::Private) {
            CloseBtnClick();
            break;
        }
        const QString leaving = reading.command == TypedCommand::Part ? roomNamed : room;
        if (leaving.isEmpty()) {
            usage();
            break;
        }
        const QString reason = reading.command == TypedCommand::Part ? p[1] : QString();
        net.LeaveRoom(leaving, reason.isEmpty() ? QStringLiteral("Bye Bye.") : reason);
        break;
    }
    case TypedCommand::Msg:
        if (!connected())
            break;
        // A room is spoken to only when CanSay allows it. Any other target gets a private tab
        // opened first, then the message.
        if (TTypedCommands::IsRoomName(p[0], &net.ServerFeatures())) {
            if (net.CanSay(ConversationKind::Room, p[0]))
                net.Say(ConversationKind::Room, p[0], p[1], false);
            break;
        }
        net.OpenConversationTab(p[0]);
        net.Say(ConversationKind::Private, p[0], p[1], false);
        break;
    case TypedCommand::Query:
        // /query opens a private chat, so a room name is a usage error.
        if (TTypedCommands::IsRoomName(p[0], &net.ServerFeatures()))
            usage();
        else
            net.OpenConversationTab(p[0]);
        break;
    case TypedCommand::Me:
        if (kind == ConversationKind::Status)
            net.AddStatusNotice(kCommandsOnlyLine);
        else if (net.CanSay(kind, conversation))
            net.Say(kind, conversation, p[0], true);
        break;
    case TypedCommand::Notice: {
        if (!connected())
            break;
        // A notice too long for one line goes as several, as a message does.
        const std::string to = net.NameBytes(p[0]);
        const std::size_t fits =
            messagesplit::TextRoom(net.OwnPrefixBytes(), to.size(), false, "NOTICE");
        for (const std::string& part : messagesplit::Split(p[1].toStdString(), fits)) {
            net.SendTypedLine("NOTICE " + to + " :" + part, [&net, target = p[0],
                                                             shown = QString::fromStdString(part)] {
                if (net.Conversations().FindConversationTab(target) == nullptr) {
                    net.AddStatusNotice("*** Notice To " + target + ": " + shown);
                } else if (TTypedCommands::IsRoomName(target, &net.ServerFeatures())) {
                    net.AddRoomNotice(target, net.CurrentNickname, shown);
                } else {
                    net.AddPrivateNotice(target, net.CurrentNickname, shown);
                }
            });
        }
        break;
    }
    case TypedCommand::Nick:
        if (CheckConnectedForTools())
            ChangeNickname(p[0]);
        break;
    case TypedCommand::Topic:
        if (roomNamed.isEmpty())
            usage();
        else if (connected())
            net.SendTypedLine("TOPIC " + net.NameBytes(roomNamed) + lastParameter(p[1]));
        break;
    case TypedCommand::Away:
        if (CanSetAway()) {
            // With no text typed, the network's default away message is used. Usage is shown only
            // if that is empty too.
            const QString message = p[0].isEmpty() ? net.DefaultAwayMessage() : p[0];
            message.isEmpty() ? usage() : SetAway(message);
        }
        break;
    case TypedCommand::Back:
        NotAway1Click();
        break;
    case TypedCommand::Whois:
        if (connected())
            net.SendTypedLine("WHOIS " + net.NameBytes(p[0]));
        break;
    case TypedCommand::Who: {
        // Without a mask, the room typed in is the mask; in a status or private pane that leaves
        // nothing and usage is shown.
        const QString mask = p[0].isEmpty() ? room : p[0];
        if (mask.isEmpty())
            usage();
        else if (connected())
            net.SendTypedLine("WHO " + net.NameBytes(mask));
        break;
    }
    case TypedCommand::List:
        if (connected())
            SearchRooms(p[0]);
        break;
    case TypedCommand::Invite: {
        // The first word is whom to invite; the room defaults to the one typed in.
        const QString to = p[1].isEmpty() ? room : p[1];
        if (to.isEmpty())
            usage();
        else if (connected())
            net.SendTypedLine("INVITE " + net.NameBytes(p[0]) + " " + net.NameBytes(to));
        break;
    }
    case TypedCommand::Kick:
        if (roomNamed.isEmpty())
            usage();
        else if (connected())
            net.SendTypedLine("KICK " + net.NameBytes(roomNamed) + " " + net.NameBytes(p[1]) +
                              lastParameter(p[2]));
        break;
    // Examples: "/mode +m" typed in #a sends "MODE #a +m". "/mode +i" in a status view has no
    // room, so the user's nickname is used: "MODE nick +i". "/mode #a" alone sends "MODE #a".
    case TypedCommand::Mode: {
        // A first word with a sign is modes, though it reads as a "+room" where those exist.
        const bool signFirst = p[0].startsWith(QLatin1Char('+'));
        const QString named = signFirst ? QString() : p[0];
        const QString modes = signFirst ? (p[0] + " " + p[1]).trimmed() : p[1];
        // Modes alone change the room they are typed in, or else the user's own; a first word
        // that is no room's name says whose they are.
        QString whose = named.isEmpty() ? room : named;
        const bool modesOnly =
            modes.startsWith(QLatin1Char('+')) || modes.startsWith(QLatin1Char('-'));
        if (named.isEmpty() && !modes.isEmpty() && !modesOnly)
            whose.clear();
        else if (whose.isEmpty() && modesOnly)
            whose = net.CurrentNickname;
        std::string line = "MODE";
        if (!whose.isEmpty())
            line += " " + net.NameBytes(whose);
        if (!modes.isEmpty())
            line += " " + modes.toStdString();
        if (whose.isEmpty() && modes.isEmpty())
            usage();
        else if (connected())
            net.SendTypedLine(line);
        break;
    }
    case TypedCommand::Ctcp:
        if (connected()) {
            // The word is uppercased and wrapped in \x01 marks inside a PRIVMSG, e.g. "/ctcp bob
            // version" sends "PRIVMSG bob :\x01VERSION\x01".
            const QString word = p[1].toUpper();
            net.AddStatusMessage("*** Sending CTCP " + word + " To " + p[0]);
            net.SendTypedLine("PRIVMSG " + net.NameBytes(p[0]) + " :\x01" + word.toStdString() +
                              "\x01");
        }
        break;
    case TypedCommand::Quote:
    case TypedCommand::Raw:
        if (CheckConnectedForTools())
            net.SendRawLine(p[0]);
        break;
    case TypedCommand::Ignore:
    case TypedCommand::Unignore: {
        // One list for every network; the answer goes to the pane it was typed in.
        filters::TIgnoreList& list = optionsForm_->IgnoreList();
        const QStringList answer = reading.command == TypedCommand::Ignore
                                       ? filters::RunIgnoreCommand(list, p[0] + " " + p[1])
                                       : filters::RunUnignoreCommand(list, p[0]);
        for (const QString& line : answer)
            net.AddPaneNotice(kind, conversation, line);
        break;
    }
    case TypedCommand::Clear:
        // Room and private text is cleared per conversation, while the status view's output area
        // is cleared whole.
        if (inRoom)
            ClearConversationText(RoomFrame1->OutputArea, conversation);
        else if (kind == ConversationKind::Private)
            ClearConversationText(PrivateFrame1->OutputArea, conversation);
        else
            StatusFrame1->OutputArea->clear();
        break;
    case TypedCommand::Quit:
        // Without typed text, the network's own quit message is the reason.
        net.DisconnectWithReason(p[0].isEmpty() ? net.QuitMessage() : p[0]);
        break;
    case TypedCommand::Help:
        // With no word, every help line is listed. Otherwise only that command's line is shown, or
        // "Unknown Command" if there is none.
        if (p[0].isEmpty()) {
            net.AddPaneNotice(kind, conversation, QStringLiteral("*** Commands:"));
            for (const QString& line : TTypedCommands::HelpLines())
                net.AddPaneNotice(kind, conversation, "*** " + line);
        } else if (const QString help = TTypedCommands::HelpLine(p[0]); !help.isEmpty()) {
            net.AddPaneNotice(kind, conversation, "*** " + help);
        } else {
            net.AddPaneNotice(kind, conversation, "*** Unknown Command: " + p[0]);
        }
        break;
    }
}
