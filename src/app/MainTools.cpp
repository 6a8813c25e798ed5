// The Tools menu: a raw line to the server, a new nickname, and the away state.
#include "MainUnit.h"

#include "Dialogs.h"
#include "IdIRC.h"
#include "OptionsUnit.h"
#include "RawLineMask.h"
#include "TextCodec.h"

#include <QAction>

using textcodec::TrimControls;

bool TMainForm::CheckConnectedForTools() {
    if (IdIRC1->Connected()) {
        return true;
    }
    dialogs_.ShowMessage(this, QStringLiteral("You Are Not Connected To A Server!"));
    return false;
}

void TMainForm::SendLineOrDisconnect(const QString& line, const QString& errorTag) {
    QueueLine(line.toStdString(), errorTag);
}

void TMainForm::SendRawServerMessage1Click() {
    if (!CheckConnectedForTools()) {
        return;
    }
    const QString text = TrimControls(dialogs_.InputQuery(
        this, QStringLiteral("Send Raw Server Message"),
        QStringLiteral("Enter a message to send to the Server. Command is sent 'as-is' and most "
                       "responses will be shown via messages in your Status area."),
        QString()));
    SendRawLine(text);
}

void TMainForm::SendRawLine(const QString& text) {
    if (text.isEmpty()) {
        return;
    }
    // The line is repeated without its password, on the screen as in the error log.
    AddStatusMessage("*** Sending Raw Server Message: " + MaskedForLog(text));
    StatusFrame1Repaint();
    SendLineOrDisconnect(text, "CONNECTION ERROR (Send Raw Message [" + MaskedForLog(text) + "]) ");
}

void TMainForm::ChangeUsernameNickname1Click() {
    if (!CheckConnectedForTools()) {
        return;
    }
    const QString nickname = TrimControls(
        dialogs_.InputQuery(this, QStringLiteral("Change Username/Nickname"),
                            QStringLiteral("Enter a new Username/Nickname"), CurrentNickname));
    ChangeNickname(nickname);
}

void TMainForm::ChangeNickname(const QString& nickname) {
    // Only A to Z fold: the comparison the server's own nickname rules start from.
    const auto folded = [](QString text) {
        for (QChar& c : text) {
            if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) {
                c = QChar(c.unicode() + ('a' - 'A'));
            }
        }
        return text;
    };
    if (nickname.isEmpty() || folded(nickname) == folded(CurrentNickname)) {
        return;
    }
    if (nickname.contains(QLatin1Char(' '))) {
        dialogs_.ShowMessage(this, QStringLiteral("Usernames May Not Contain Spaces!"));
        return;
    }
    AddStatusMessage("*** Changing Username/Nickname To: " + nickname);
    StatusFrame1Repaint();
    SendLineOrDisconnect("NICK " + nickname,
                         "CONNECTION ERROR (Change Username [" + nickname + "]) ");
}

void TMainForm::NotAway1Click() {
    ShowAwayMarks(); // only the server's replies move the marks
    if (!CheckConnectedForTools()) {
        return;
    }
    if (!away_) {
        dialogs_.ShowMessage(this, QStringLiteral("You Are Already Set As NOT AWAY."));
        return;
    }
    SendLineOrDisconnect(QStringLiteral("AWAY"),
                         QStringLiteral("CONNECTION ERROR (Set Not Away) "));
}

bool TMainForm::CanSetAway() {
    ShowAwayMarks();
    if (!CheckConnectedForTools()) {
        return false;
    }
    if (away_) {
        dialogs_.ShowMessage(this, QStringLiteral("You Are Already Set As AWAY."));
        return false;
    }
    return true;
}

QString TMainForm::DefaultAwayMessage() const {
    return optionsForm_ ? TrimControls(optionsForm_->Settings().Text(QStringLiteral("AwayMessage")))
                        : QString();
}

void TMainForm::Away1Click() {
    if (!CanSetAway()) {
        return;
    }
    SetAway(TrimControls(dialogs_.InputQuery(
        this, QStringLiteral("Set Away Message"),
        QStringLiteral("Enter a message to send in response to Private Messages."),
        DefaultAwayMessage())));
}

void TMainForm::SetAway(const QString& message) {
    if (message.isEmpty()) {
        return;
    }
    // The message is the line's last parameter: with the ":" a message of several words is
    // kept whole.
    SendLineOrDisconnect("AWAY :" + message, "CONNECTION ERROR (Set Away [" + message + "]) ");
}

void TMainForm::ShowAwayMarks() {
    Away1->setChecked(away_);
    NotAway1->setChecked(!away_);
}
