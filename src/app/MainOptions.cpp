// The options dialog and the settings the window reads from it.
#include "MainUnit.h"

#include "LoginUnit.h"
#include "OptionsUnit.h"
#include "PrivateFrameUnit.h"
#include "RoomFrameUnit.h"
#include "SpellMarks.h"
#include "StatusFrameUnit.h"
#include "UserList.h"

#include <QLabel>


void TMainForm::CreateOptionsForm() {
    optionsForm_ = new TOptionsForm(
        programFolder_, dialogs_,
        PaneOutputs{StatusFrame1->OutputArea, RoomFrame1->OutputArea, PrivateFrame1->OutputArea},
        [this](const QString& message) { AppendErrorLog(message); }, VersionTag, this);
    // The tray alert switches are settings: they start as kept, and a click is kept at once.
    for (QAction* item : {ShowConnectionAlerts1, ShowRoomAlerts1, ShowPrivateChatAlerts1}) {
        item->setChecked(optionsForm_->Settings().Switch(item->objectName()));
        connect(item, &QAction::toggled, this, [this, item](bool on) {
            optionsForm_->Settings().SetSwitch(item->objectName(), on);
        });
    }
    OfferLastServer();
    MarkMisspeltWords();
}

void TMainForm::MarkMisspeltWords() {
    // The people and rooms a line names are no words of a dictionary.
    const auto rules = [this](std::function<bool(QStringView)> named) {
        return [this, named] {
            return spelling::WordRules{shown_->ServerFeatures().RoomTypes(), named};
        };
    };
    const auto isUs = [this](QStringView word) {
        return shown_->ServerFeatures().SameName(word, shown_->CurrentNickname);
    };
    new panes::TSpellMarks(
        RoomFrame1->InputArea, optionsForm_->SpellChecker(), rules([this, isUs](QStringView word) {
            return isUs(word) || RoomFrame1->UserList->Find(word.toString()) != nullptr;
        }));
    new panes::TSpellMarks(PrivateFrame1->InputArea, optionsForm_->SpellChecker(),
                           rules([this, isUs](QStringView word) {
                               return isUs(word) || shown_->ServerFeatures().SameName(
                                                        word, PrivateFrame1->Username->text());
                           }));
}

void TMainForm::OfferLastServer() {
    // Once both the settings and the connect dialog exist, whichever came first.
    if (optionsForm_ != nullptr && LoginForm != nullptr) {
        const TSettings& settings = optionsForm_->Settings();
        LoginForm->OfferServer(settings.Text(QStringLiteral("LastServerHost")),
                               settings.Text(QStringLiteral("LastServerPort")));
    }
}

void TMainForm::OptionsBtnClick() {
    if (optionsForm_) {
        optionsForm_->OptionsBtnClick();
    }
}
