// The Tools menu: a raw line to the server, a new nickname, and the away state.
#include "MainUnit.h"

#include "Dialogs.h"
#include "IdIRC.h"
#include "OptionsUnit.h"
#include "StatusFrameUnit.h"
#include "TextCodec.h"

#include <QAction>
#include <QTextEdit>

using textcodec::TrimControls;

// Checks only the network now shown (shown_). On failure it shows a dialog rather than a pane
// notice.
bool TMainForm::CheckConnectedForTools() {
    if (shown_->IdIRC1->Connected()) {
        return true;
    }
    dialogs_.ShowMessage(this, QStringLiteral("You Are Not Connected To A Server!"));
    return false;
}

void TMainForm::SendRawServerMessage1Click() {
    if (!CheckConnectedForTools()) {
        return;
    }
    // Control characters are trimmed from the typed line before it goes out, and the status view
    // is repainted so the echo appears at once.
    const QString text = TrimControls(dialogs_.InputQuery(
        this, QStringLiteral("Send Raw Server Message"),
        QStringLiteral("Enter a message to send to the Server. Command is sent 'as-is' and most "
                       "responses will be shown via messages in your Status area."),
        QString()));
    shown_->SendRawLine(text);
    StatusFrame1Repaint();
}

void TMainForm::ChangeUsernameNickname1Click() {
    if (!CheckConnectedForTools()) {
        return;
    }
    const QString nickname = TrimControls(dialogs_.InputQuery(
        this, QStringLiteral("Change Username/Nickname"),
        QStringLiteral("Enter a new Username/Nickname"), shown_->CurrentNickname));
    ChangeNickname(nickname);
}

// Shared by the menu item and the typed /nick command.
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
    // An empty name or one differing only in A to Z case is ignored without a message, e.g. "Bob"
    // when the current nickname is "bob".
    if (nickname.isEmpty() || folded(nickname) == folded(shown_->CurrentNickname)) {
        return;
    }
    if (nickname.contains(QLatin1Char(' '))) {
        dialogs_.ShowMessage(this, QStringLiteral("Usernames May Not Contain Spaces!"));
        return;
    }
    shown_->ChangeNickname(nickname);
    StatusFrame1Repaint();
}

// A click toggles the menu item's check, so the marks are reset from the network's state before
// any early return.
void TMainForm::NotAway1Click() {
    ShowAwayMarks(); // only the server's replies move the marks
    if (!CheckConnectedForTools()) {
        return;
    }
    if (!shown_->Away()) {
        dialogs_.ShowMessage(this, QStringLiteral("You Are Already Set As NOT AWAY."));
        return;
    }
    shown_->SetNotAway();
}

// Shared by Away1Click and the typed /away. It returns false after showing a message when not
// connected or when already away.
bool TMainForm::CanSetAway() {
    ShowAwayMarks();
    if (!CheckConnectedForTools()) {
        return false;
    }
    if (shown_->Away()) {
        dialogs_.ShowMessage(this, QStringLiteral("You Are Already Set As AWAY."));
        return false;
    }
    return true;
}

void TMainForm::Away1Click() {
    if (!CanSetAway()) {
        return;
    }
    SetAway(TrimControls(dialogs_.InputQuery(
        this, QStringLiteral("Set Away Message"),
        QStringLiteral("Enter a message to send in response to Private Messages."),
        shown_->DefaultAwayMessage())));
}

// An empty message, as from a cancelled dialog, sends nothing.
void TMainForm::SetAway(const QString& message) {
    if (message.isEmpty()) {
        return;
    }
    shown_->SetAway(message);
}

void TMainForm::ShowAwayMarks() {
    Away1->setChecked(shown_->Away());
    NotAway1->setChecked(!shown_->Away());
}
