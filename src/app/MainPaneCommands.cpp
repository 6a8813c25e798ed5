// What the user does in the panes: send, leave or close a conversation, open a private chat from
// the user list, clear a pane and save its text.
#include "MainUnit.h"

#include "Dialogs.h"
#include "FormatCodes.h"
#include "IdIRC.h"
#include "LinkClicks.h"
#include "MessageSplit.h"
#include "PrivateFrameUnit.h"
#include "RawLineMask.h"
#include "RichText.h"
#include "RoomFrameUnit.h"
#include "StatusFrameUnit.h"
#include "TextCodec.h"
#include "TypedCommands.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextEdit>
#include <QTime>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>

namespace {

// What the user typed, as one line: line breaks and NULs left in it become blanks, so no text
// can carry a second command.
QString TypedLine(QString text) {
    // Each line break and NUL becomes one blank, so "a\r\nb" turns into "a  b": both halves stay
    // on one line and can never be read as two commands.
    for (QChar& c : text) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar(0)) {
            c = QLatin1Char(' ');
        }
    }
    // Blanks and control characters around the line go, but not the formatting codes that
    // begin or end it.
    const auto trimmed = [](QChar c) { return c.unicode() <= 32 && !richtext::IsFormatCode(c); };
    // Trimming runs inward from both ends over a half-open range, so a text made only of trimmed
    // characters leaves begin equal to end and yields an empty string. For example, "  /join #a
    // \t" comes back as "/join #a".
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && trimmed(text.at(begin))) {
        ++begin;
    }
    while (end > begin && trimmed(text.at(end - 1))) {
        --end;
    }
    return text.mid(begin, end - begin);
}

// The current time in the system locale's long format, used in the line a cleared pane starts
// with.
QString TimeOfDay() {
    return QLocale::system().toString(QTime::currentTime(), QLocale::LongFormat);
}

} // namespace

// Each pane's send button and its input's Return key go to the same handler, and a double-click in
// the user list does what the "private chat" action does. The generic lambda lets one helper take
// senders and signals of different types.
void TMainForm::BindPaneCommands() {
    const auto bind = [this](auto* sender, auto signal, void (TMainForm::*handler)()) {
        connect(sender, signal, this, handler);
    };
    bind(RoomFrame1->SendBtn, &QPushButton::clicked, &TMainForm::RoomSendBtnClick);
    bind(RoomFrame1->InputArea, &QLineEdit::returnPressed, &TMainForm::RoomSendBtnClick);
    bind(RoomFrame1->LeaveBtn, &QPushButton::clicked, &TMainForm::LeaveBtnClick);
    bind(RoomFrame1->LeaveChatRoom1, &QAction::triggered, &TMainForm::LeaveBtnClick);
    bind(RoomFrame1->UserList, &QListWidget::itemDoubleClicked, &TMainForm::UserListDblClick);
    bind(RoomFrame1->PrivateChat1, &QAction::triggered, &TMainForm::UserListDblClick);
    bind(RoomFrame1->ClearChatRoomText1, &QAction::triggered, &TMainForm::ClearChatRoomText1Click);
    bind(RoomFrame1->SaveChatRoomTextAs1, &QAction::triggered,
         &TMainForm::SaveChatRoomTextAs1Click);
    bind(PrivateFrame1->SendBtn, &QPushButton::clicked, &TMainForm::PrivateSendBtnClick);
    bind(PrivateFrame1->InputArea, &QLineEdit::returnPressed, &TMainForm::PrivateSendBtnClick);
    bind(PrivateFrame1->CloseBtn, &QPushButton::clicked, &TMainForm::CloseBtnClick);
    bind(PrivateFrame1->CloseChat1, &QAction::triggered, &TMainForm::CloseBtnClick);
    bind(PrivateFrame1->ClearChatText1, &QAction::triggered, &TMainForm::ClearChatText1Click);
    bind(PrivateFrame1->SaveChatTextAs1, &QAction::triggered, &TMainForm::SaveChatTextAs1Click);
    bind(StatusFrame1->ClearStatusText2, &QAction::triggered, &TMainForm::ClearStatusText2Click);
    bind(StatusFrame1->SaveStatusTextAs1, &QAction::triggered, &TMainForm::SaveStatusTextAs1Click);
    // Choosing a message type hands the keyboard back to the input box.
    for (auto [type, input] : {std::pair{RoomFrame1->MsgType, RoomFrame1->InputArea},
                               std::pair{PrivateFrame1->MsgType, PrivateFrame1->InputArea}}) {
        connect(type, &QComboBox::activated, input, [input] { input->setFocus(); });
    }
    BindInputKeys();
    // Links in each of the three output panes, the status pane included, are passed to OpenLink.
    for (QTextEdit* output :
         {StatusFrame1->OutputArea, RoomFrame1->OutputArea, PrivateFrame1->OutputArea}) {
        connect(new panes::TLinkClicks(output), &panes::TLinkClicks::LinkClicked, this,
                &TMainForm::OpenLink);
    }
}

// --- send ---

void TMainForm::SendFromPane(ConversationKind kind) {
    // The room and private panes share this path: the kind picks which pane's message type box,
    // input box and conversation name are used.
    const bool room = kind == ConversationKind::Room;
    QComboBox* type = room ? RoomFrame1->MsgType : PrivateFrame1->MsgType;
    QLineEdit* input = room ? RoomFrame1->InputArea : PrivateFrame1->InputArea;
    const QString target = room ? RoomFrame1->Username->text() : PrivateFrame1->Username->text();
    const QString typed = TypedLine(input->text());
    // Reading with the server's features lets the parser follow the connected server's rules. The
    // raw input text is only used for the history; both branches work on the trimmed line.
    const TTypedCommands::Reading reading = TTypedCommands::Read(typed, &features_);
    if (reading.kind != TTypedCommands::Reading::Kind::Text) {
        // A command is taken whatever comes of it; its failures are shown as its twin's are.
        inputHistory_.Add(target, typed);
        input->clear();
        input->setFocus();
        RunTypedCommand(kind, target, reading);
        return;
    }
    // CanSay runs before the empty check, so pressing send on an empty box while offline or
    // outside the room still shows the notice in the pane.
    if (!CanSay(kind, target) || reading.text.isEmpty()) {
        return;
    }
    // Message type index 1 sends the text as an action. Only when Say reports success is the line
    // kept in the history and the box cleared; the type then goes back to index 0.
    if (!Say(kind, target, reading.text, type->currentIndex() == 1)) {
        return;
    }
    inputHistory_.Add(target, typed);
    input->clear();
    type->setCurrentIndex(0);
    input->setFocus();
}

// Sends one line on the user's behalf without touching any input box, history or message type.
// SendPastedLines calls it once for each pasted line.
void TMainForm::SendTyped(ConversationKind kind, const QString& target, const QString& typed,
                          bool action) {
    // Unlike SendFromPane, this reads the line without the server's features.
    const QString line = TypedLine(typed);
    const TTypedCommands::Reading reading = TTypedCommands::Read(line);
    if (reading.kind != TTypedCommands::Reading::Kind::Text) {
        RunTypedCommand(kind, target, reading);
    } else if (!reading.text.isEmpty() && CanSay(kind, target)) {
        Say(kind, target, reading.text, action);
    }
}

bool TMainForm::SendPastedLines(ConversationKind kind, const QString& text) {
    const bool room = kind == ConversationKind::Room;
    QComboBox* type = room ? RoomFrame1->MsgType : PrivateFrame1->MsgType;
    const QString target = room ? RoomFrame1->Username->text() : PrivateFrame1->Username->text();
    QStringList lines;
    // Splits on CRLF, CR or LF. Lines that trim to nothing are dropped, but the rest are kept
    // untrimmed because SendTyped trims each one again. For example, "hi\r\n\r\n/me x" gives two
    // lines.
    for (const QString& line : text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        if (!TypedLine(line).isEmpty()) {
            lines << line;
        }
    }
    if (lines.isEmpty()) {
        return false;
    }
    // Told once for the whole paste rather than once a line.
    const bool hasText = std::any_of(lines.cbegin(), lines.cend(), [](const QString& line) {
        return TTypedCommands::Read(TypedLine(line)).kind == TTypedCommands::Reading::Kind::Text;
    });
    // A paste of commands only needs the connection; as soon as one line is plain text, a room
    // paste also needs the room to be joined. Either check leaves its own notice in the pane, and
    // false means nothing was sent.
    if (hasText ? !CanSay(kind, target) : !CheckConnectedForCommand(kind, target)) {
        return false;
    }
    // Up to kPastedLinesWithoutQuestion lines go without asking; above that, the user must confirm
    // the count and target.
    if (lines.size() > kPastedLinesWithoutQuestion &&
        !dialogs_.AskYesNo(this, QStringLiteral("Confirm Paste"),
                           "Send " + QString::number(lines.size()) + " lines to " + target + "?")) {
        return false;
    }
    // The message type chosen before the paste applies to every line, and it is reset once after
    // the last one.
    const bool action = type->currentIndex() == 1;
    for (const QString& line : lines) {
        SendTyped(kind, target, line, action);
    }
    type->setCurrentIndex(0);
    return true;
}

// True only when the connection is registered and, for a room, the room is still in joinedRooms_.
// Each refusal leaves a notice in the pane that was written to.
bool TMainForm::CanSay(ConversationKind kind, const QString& target) {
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

bool TMainForm::CheckConnectedForCommand(ConversationKind kind, const QString& conversation) {
    // Before the welcome the server takes no messages either.
    if (IdIRC1->Connected() && nicknames_.Registered()) {
        return true;
    }
    AddPaneNotice(kind, conversation, QStringLiteral("*** You Are Not Connected"));
    return false;
}

void TMainForm::AddPaneNotice(ConversationKind kind, const QString& conversation,
                              const QString& line) {
    // Routes a SYSTEM notice to the room or private log for that conversation.
    kind == ConversationKind::Room ? AddRoomNotice(conversation, "SYSTEM", line)
                                   : AddPrivateNotice(conversation, "SYSTEM", line);
}

bool TMainForm::Say(ConversationKind kind, const QString& target, const QString& text,
                    bool action) {
    // The limit is counted in bytes: our own prefix, the target's wire name and the action framing
    // all take room from each line. It is worked out once and then used for every part.
    const std::string to = NameBytes(target);
    const std::size_t room = messagesplit::TextRoom(OwnPrefixBytes(), to.size(), action);
    const QString failureTag = "CONNECTION ERROR (Send Message [" + target + "]) ";
    // A text longer than a line can carry goes as several messages, each echoed as it goes.
    for (const std::string& part : messagesplit::Split(text.toStdString(), room)) {
        // An action is wrapped as a CTCP ACTION between \x01 bytes, so every part of a long action
        // is sent as an action of its own.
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
    // Returns true in every case. A failure while queueing is reported under failureTag, not
    // through the result.
    return true;
}

void TMainForm::RoomSendBtnClick() {
    SendFromPane(ConversationKind::Room);
}

void TMainForm::PrivateSendBtnClick() {
    SendFromPane(ConversationKind::Private);
}

// --- leave and close ---

void TMainForm::EndConversation(const QString& name) {
    // The view moves to the status pane before the tab is removed.
    ShowConversation(StatusToolBtn);
    if (const TConversationTab* tab = conversations_.FindConversationTab(name)) {
        RemoveConversationTab(tab->id);
    }
    // A missing log is common, so a failed delete is only written to the error log as a warning.
    if (!logStore_.DeleteLog(name)) {
        AppendErrorLog("Warning - Error Deleting (May not exist) " +
                       logStore_.ConversationLogPath(name));
    }
}

void TMainForm::RemoveConversationTab(int id) {
    // The id is taken out of tabButtons_ and conversations_ even when there is no button for it.
    QToolButton* button = tabButtons_.take(id);
    conversations_.RemoveTab(id);
    if (button == nullptr) {
        return;
    }
    TabGroup->removeButton(button);
    // Deleting the tool bar's action may already delete the button. The QPointer then becomes
    // null, and the delete below does nothing, so the button is never freed twice. A button that
    // no action held is still freed here.
    const QPointer<QToolButton> alive(button);
    for (QAction* place : ToolBar->actions()) {
        if (ToolBar->widgetForAction(place) == button) {
            ToolBar->removeAction(place);
            delete place; // the tool bar's stand-in for the button, which takes the button along
        }
    }
    delete alive.data();
}

void TMainForm::LeaveBtnClick() {
    const QString room = RoomFrame1->Username->text();
    if (!dialogs_.AskYesNo(this, QStringLiteral("Confirm Exit Room"),
                           QStringLiteral("Are You Sure You Want To Leave This Chat Room? "))) {
        return;
    }
    LeaveRoom(room, QStringLiteral("Bye Bye."));
}

void TMainForm::LeaveRoom(const QString& room, const QString& reason) {
    AddStatusNotice("*** You have left room " + room);
    ShowConversation(StatusToolBtn);
    const std::string name = NameBytes(room);
    // PART is only sent for a name the engine counts as a room. Either way the local tab and log
    // are dropped. With an empty reason the trailing parameter is left off; otherwise the line is,
    // for example, "PART #a :Bye Bye.".
    if (IdIRC1->IsChannelName(name)) {
        QueueLine(reason.isEmpty() ? "PART " + name : "PART " + name + " :" + reason.toStdString(),
                  "CONNECTION ERROR (Leave Room [" + room + "]) ");
    }
    EndConversation(room);
}

void TMainForm::CloseBtnClick() {
    // Closing a private chat sends nothing to the server and removes its tab and its log.
    EndConversation(PrivateFrame1->Username->text());
}

void TMainForm::UserListDblClick() {
    const QList<QListWidgetItem*> chosen = RoomFrame1->UserList->selectedItems();
    // With several names selected, only the first one gets a private chat.
    if (!chosen.isEmpty()) {
        OpenConversationTab(chosen.front()->text());
    }
}

// --- clear ---

void TMainForm::ClearConversation(QTextEdit* output, const QString& name, const QString& question) {
    if (dialogs_.AskYesNo(this, QStringLiteral("Confirm Clear"), question)) {
        ClearConversationText(output, name);
    }
}

void TMainForm::ClearConversationText(QTextEdit* output, const QString& name) {
    // Buffered lines are flushed first, so they reach the log before the log is saved again from
    // the cleared pane.
    conversations_.FlushLogs();
    output->clear();
    richtext::AppendLine(*output->document(),
                         "Chat text cleared for " + name + " at " + TimeOfDay(), QColor());
    QString error;
    // The log is saved from the pane's document, which now holds only the "cleared" line. A
    // failure is shown to the user but leaves the pane cleared.
    if (!logStore_.SaveLog(name, *output->document(), &error)) {
        dialogs_.ShowMessage(this, "Error Saving File " + logStore_.ConversationLogPath(name) +
                                       "\n" + error);
    }
}

void TMainForm::ClearChatRoomText1Click() {
    ClearConversation(RoomFrame1->OutputArea, RoomFrame1->Username->text(),
                      QStringLiteral("Are You Sure You Want To CLEAR The Chat Room Text?"));
}

void TMainForm::ClearChatText1Click() {
    ClearConversation(PrivateFrame1->OutputArea, PrivateFrame1->Username->text(),
                      QStringLiteral("Are You Sure You Want To CLEAR The Chat Text?"));
}

void TMainForm::ClearStatusText2Click() {
    if (!dialogs_.AskYesNo(this, QStringLiteral("Confirm Clear"),
                           QStringLiteral("Are You Sure You Want To CLEAR The Status Text?"))) {
        return;
    }
    // The status pane has no conversation log, so clearing it saves nothing.
    QTextEdit* output = StatusFrame1->OutputArea;
    statusLines_.Show(); // lines that came before the click go with the rest
    output->clear();
    richtext::AppendLine(*output->document(), "Status text cleared at " + TimeOfDay(), QColor());
}

// --- save as ---

void TMainForm::SavePaneTextAs(const QTextEdit* output, const QString& title,
                               const QString& fileName, const QString& logPrefix) {
    const QString folder = programFolder_ + QStringLiteral("chatlogs");
    // A folder that cannot be made is reported, but the save dialog still opens so the user can
    // pick another place.
    if (!QDir().mkpath(folder)) {
        dialogs_.ShowMessage(this, "Cannot create " + folder);
    }
    const std::optional<platform::SaveFileChoice> choice =
        dialogs_.ChooseSaveFile(this, title, folder, folder + QLatin1Char('/') + fileName);
    if (!choice) {
        return;
    }
    ShowWaitingLines(); // the file holds what the pane holds, lines still waiting included
    // The name decides the format: ".txt" in any letter case is plain text, anything else RTF.
    const QString path = choice->path;
    QString error;
    const bool saved = path.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive)
                           ? richtext::SavePlainTextFile(*output->document(), path, &error)
                           : richtext::SaveRtfFile(*output->document(), path, &error);
    if (!saved) {
        dialogs_.ShowMessage(this, "Failed To Save File!\nFile: " + path + "\nError: " + error);
        AppendErrorLog(logPrefix + error + " File: " + path);
    }
}

void TMainForm::SaveChatRoomTextAs1Click() {
    // The proposed name is the conversation's name made safe for the file system plus ".txt", so
    // by default the pane is saved as plain text.
    SavePaneTextAs(RoomFrame1->OutputArea, QStringLiteral("Save Chat Room Text As..."),
                   logStore_.SafeFileName(RoomFrame1->Username->text()) + ".txt",
                   QStringLiteral("SAVE ERROR (User chat room save) "));
}

void TMainForm::SaveChatTextAs1Click() {
    SavePaneTextAs(PrivateFrame1->OutputArea, QStringLiteral("Save Chat Text As..."),
                   logStore_.SafeFileName(PrivateFrame1->Username->text()) + ".txt",
                   QStringLiteral("SAVE ERROR (User chat save) "));
}

void TMainForm::SaveStatusTextAs1Click() {
    // The status pane always proposes the same file name.
    SavePaneTextAs(StatusFrame1->OutputArea, QStringLiteral("Save Status Text As..."),
                   QStringLiteral("STATUSINF.txt"),
                   QStringLiteral("SAVE ERROR (User status save) "));
}
