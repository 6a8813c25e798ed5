// What the user does in the panes: send, leave or close a conversation, open a private chat from
// the user list, clear a pane and save its text.
#include "MainUnit.h"

#include "Dialogs.h"
#include "FormatCodes.h"
#include "IdIRC.h"
#include "LinkClicks.h"
#include "MessageSplit.h"
#include "PrivateFrameUnit.h"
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
    for (QChar& c : text) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar(0)) {
            c = QLatin1Char(' ');
        }
    }
    // Blanks and control characters around the line go, but not the formatting codes that
    // begin or end it.
    const auto trimmed = [](QChar c) { return c.unicode() <= 32 && !richtext::IsFormatCode(c); };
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

QString TimeOfDay() {
    return QLocale::system().toString(QTime::currentTime(), QLocale::LongFormat);
}

} // namespace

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
    bind(StatusFrame1->SendBtn, &QPushButton::clicked, &TMainForm::StatusSendBtnClick);
    bind(StatusFrame1->InputArea, &QLineEdit::returnPressed, &TMainForm::StatusSendBtnClick);
    bind(StatusFrame1->CloseNetworkBtn, &QPushButton::clicked, &TMainForm::CloseNetworkClick);
    bind(StatusFrame1->CloseNetwork1, &QAction::triggered, &TMainForm::CloseNetworkClick);
    // Choosing a message type hands the keyboard back to the input box.
    for (auto [type, input] : {std::pair{RoomFrame1->MsgType, RoomFrame1->InputArea},
                               std::pair{PrivateFrame1->MsgType, PrivateFrame1->InputArea}}) {
        connect(type, &QComboBox::activated, input, [input] { input->setFocus(); });
    }
    BindInputKeys();
    for (QTextEdit* output :
         {StatusFrame1->OutputArea, RoomFrame1->OutputArea, PrivateFrame1->OutputArea}) {
        connect(new panes::TLinkClicks(output), &panes::TLinkClicks::LinkClicked, this,
                &TMainForm::OpenLink);
    }
}

// --- send ---

const QString TMainForm::kCommandsOnlyLine =
    QStringLiteral("*** Type a /command here; messages go to rooms and private chats.");

QString TMainForm::ShownName(ConversationKind kind) const {
    switch (kind) {
    case ConversationKind::Room:
        return RoomFrame1->Username->text();
    case ConversationKind::Private:
        return PrivateFrame1->Username->text();
    case ConversationKind::Status:
        break;
    }
    return QString();
}

void TMainForm::SendFromPane(ConversationKind kind) {
    const bool status = kind == ConversationKind::Status;
    QComboBox* type = kind == ConversationKind::Room      ? RoomFrame1->MsgType
                      : kind == ConversationKind::Private ? PrivateFrame1->MsgType
                                                          : StatusFrame1->MsgType;
    QLineEdit* input = kind == ConversationKind::Room      ? RoomFrame1->InputArea
                       : kind == ConversationKind::Private ? PrivateFrame1->InputArea
                                                           : StatusFrame1->InputArea;
    const QString target = ShownName(kind);
    const QString typed = TypedLine(input->text());
    const TTypedCommands::Reading reading =
        TTypedCommands::Read(typed, &shown_->ServerFeatures());
    if (reading.kind != TTypedCommands::Reading::Kind::Text) {
        // A command is taken whatever comes of it; its failures are shown as its twin's are.
        inputHistory_.Add(target, typed);
        input->clear();
        input->setFocus();
        RunTypedCommand(kind, target, reading);
        return;
    }
    if (reading.text.isEmpty()) {
        return;
    }
    if (status) {
        // The status view belongs to no one to talk to.
        shown_->AddStatusNotice(kCommandsOnlyLine);
        return;
    }
    if (!shown_->CanSay(kind, target)) {
        return;
    }
    if (!shown_->Say(kind, target, reading.text, type->currentIndex() == 1)) {
        return;
    }
    inputHistory_.Add(target, typed);
    input->clear();
    type->setCurrentIndex(0);
    input->setFocus();
}

void TMainForm::SendTyped(ConversationKind kind, const QString& target, const QString& typed,
                          bool action) {
    const QString line = TypedLine(typed);
    const TTypedCommands::Reading reading = TTypedCommands::Read(line);
    if (reading.kind != TTypedCommands::Reading::Kind::Text) {
        RunTypedCommand(kind, target, reading);
    } else if (!reading.text.isEmpty() && kind == ConversationKind::Status) {
        shown_->AddStatusNotice(kCommandsOnlyLine);
    } else if (!reading.text.isEmpty() && shown_->CanSay(kind, target)) {
        shown_->Say(kind, target, reading.text, action);
    }
}

bool TMainForm::SendPastedLines(ConversationKind kind, const QString& text) {
    const QComboBox* type = kind == ConversationKind::Room      ? RoomFrame1->MsgType
                            : kind == ConversationKind::Private ? PrivateFrame1->MsgType
                                                                : StatusFrame1->MsgType;
    const QString target = ShownName(kind);
    QStringList lines;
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
    if (hasText && kind != ConversationKind::Status ? !shown_->CanSay(kind, target)
                                                    : !shown_->CheckConnectedForCommand(kind, target)) {
        return false;
    }
    if (lines.size() > kPastedLinesWithoutQuestion &&
        !dialogs_.AskYesNo(this, QStringLiteral("Confirm Paste"),
                           "Send " + QString::number(lines.size()) + " lines to " +
                               (kind == ConversationKind::Status ? NetworkCaption(*shown_) : target) + "?")) {
        return false;
    }
    const bool action = type->currentIndex() == 1;
    for (const QString& line : lines) {
        SendTyped(kind, target, line, action);
    }
    const_cast<QComboBox*>(type)->setCurrentIndex(0);
    return true;
}

void TMainForm::RoomSendBtnClick() {
    SendFromPane(ConversationKind::Room);
}

void TMainForm::PrivateSendBtnClick() {
    SendFromPane(ConversationKind::Private);
}

void TMainForm::StatusSendBtnClick() {
    SendFromPane(ConversationKind::Status);
}

void TMainForm::CloseNetworkClick() {
    CloseNetwork(*shown_);
}

// --- leave and close ---

void TMainForm::LeaveBtnClick() {
    const QString room = RoomFrame1->Username->text();
    if (!dialogs_.AskYesNo(this, QStringLiteral("Confirm Exit Room"),
                           QStringLiteral("Are You Sure You Want To Leave This Chat Room? "))) {
        return;
    }
    shown_->LeaveRoom(room, QStringLiteral("Bye Bye."));
}

void TMainForm::CloseBtnClick() {
    shown_->EndConversation(PrivateFrame1->Username->text());
}

void TMainForm::UserListDblClick() {
    const QList<QListWidgetItem*> chosen = RoomFrame1->UserList->selectedItems();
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
    shown_->ShowWaitingLines(); // lines that came before the click go with the rest
    output->clear();
    const QList<richtext::Piece> line = {
        {"Chat text cleared for " + name + " at " + TimeOfDay(), QColor()}};
    richtext::AppendLine(*output->document(), line);
    QString error;
    if (!shown_->Conversations().Logs().Replace(name, line, output->document()->defaultFont(),
                                                &error)) {
        dialogs_.ShowMessage(this, "Error Saving File " +
                                       shown_->LogStore().ConversationLogPath(name) + "\n" + error);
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
    QTextEdit* output = StatusFrame1->OutputArea;
    shown_->ShowWaitingLines(); // lines that came before the click go with the rest
    output->clear();
    richtext::AppendLine(*output->document(), "Status text cleared at " + TimeOfDay(), QColor());
}

// --- save as ---

void TMainForm::SavePaneTextAs(const QTextEdit* output, const QString& title,
                               const QString& fileName, const QString& logPrefix) {
    const QString folder = programFolder_ + QStringLiteral("chatlogs");
    if (!QDir().mkpath(folder)) {
        dialogs_.ShowMessage(this, "Cannot create " + folder);
    }
    const std::optional<platform::SaveFileChoice> choice =
        dialogs_.ChooseSaveFile(this, title, folder, folder + QLatin1Char('/') + fileName);
    if (!choice) {
        return;
    }
    shown_->ShowWaitingLines(); // the file holds what the pane holds, lines still waiting included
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
    SavePaneTextAs(RoomFrame1->OutputArea, QStringLiteral("Save Chat Room Text As..."),
                   TConversationLogStore::SafeFileName(RoomFrame1->Username->text()) + ".txt",
                   QStringLiteral("SAVE ERROR (User chat room save) "));
}

void TMainForm::SaveChatTextAs1Click() {
    SavePaneTextAs(PrivateFrame1->OutputArea, QStringLiteral("Save Chat Text As..."),
                   TConversationLogStore::SafeFileName(PrivateFrame1->Username->text()) + ".txt",
                   QStringLiteral("SAVE ERROR (User chat save) "));
}

void TMainForm::SaveStatusTextAs1Click() {
    SavePaneTextAs(StatusFrame1->OutputArea, QStringLiteral("Save Status Text As..."),
                   QStringLiteral("STATUSINF.txt"),
                   QStringLiteral("SAVE ERROR (User status save) "));
}
