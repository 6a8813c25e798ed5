// Lines that speak to the user while he looks elsewhere: mentions, highlight words and private
// messages go to the desktop's notification service, or to the tray.
#include "MainUnit.h"

#include "Desktop.h"
#include "DesktopNotifier.h"
#include "OptionsUnit.h"

#include <QAction>
#include <QSystemTrayIcon>

void TMainForm::SetDesktopNotifier(platform::DesktopNotifier* notifier) {
    notifier_ = notifier;
    if (notifier_ == nullptr) {
        return;
    }
    notifier_->SetHandlers(
        [this](const QString& network, const QString& conversation) {
            OpenNotifiedConversation(network, conversation);
        },
        // No service took it: the tray shows it instead.
        [this](const platform::Notification& notification) {
            ShowTrayAlert(notification.network, notification.conversation, notification.line);
        });
}

void TMainForm::AlertMention(TNetwork& network, const QString& room, const QString& line) {
    TellDesktop(network, room, line, ShowRoomAlerts1);
}

void TMainForm::AlertPrivateMessage(TNetwork& network, const QString& nickname,
                                    const QString& line) {
    TellDesktop(network, nickname, line, ShowPrivateChatAlerts1);
}

void TMainForm::TellDesktop(TNetwork& network, const QString& conversation, const QString& line,
                            const QAction* traySwitch) {
    if (isActiveWindow() || !traySwitch->isChecked()) {
        return;
    }
    const QString name = NetworkCaption(network);
    if (notifier_ != nullptr && optionsForm_->Settings().Switch("DesktopNotifyChk")) {
        notifier_->Notify({name, conversation, {}, line});
    } else {
        ShowTrayAlert(name, conversation, line);
    }
}

void TMainForm::ShowTrayAlert(const QString& network, const QString& conversation,
                              const QString& line) {
    // With several networks the alert says which one the conversation is on.
    const QString title = networks_.size() > 1 ? conversation + " (" + network + ")" : conversation;
    desktop_.ShowTrayMessage(*TrayIcon, title, line);
}

void TMainForm::OpenNotifiedConversation(const QString& network, const QString& conversation) {
    for (const std::unique_ptr<TNetwork>& candidate : networks_) {
        if (NetworkCaption(*candidate) != network) {
            continue;
        }
        if (const TConversationTab* tab =
                candidate->Conversations().FindConversationTab(conversation)) {
            showNormal();
            raise();
            activateWindow();
            ShowTab(*candidate, tab->id);
        }
        return;
    }
}
