// The options dialog and the settings the window reads from it.
#include "MainUnit.h"

#include "OptionsUnit.h"
#include "PrivateFrameUnit.h"
#include "RoomFrameUnit.h"
#include "StatusFrameUnit.h"

#include <stdexcept>

void TMainForm::CreateOptionsForm() {
    optionsForm_ = new TOptionsForm(
        programFolder_, dialogs_,
        PaneOutputs{StatusFrame1->OutputArea, RoomFrame1->OutputArea, PrivateFrame1->OutputArea},
        [this](const QString& message) { AppendErrorLog(message); }, VersionTag, this);
}

void TMainForm::OptionsBtnClick() {
    if (optionsForm_) {
        optionsForm_->OptionsBtnClick();
    }
}

QColor TMainForm::SettingColour(const QString& key) const {
    if (!optionsForm_) {
        throw std::logic_error("the settings are not loaded yet");
    }
    return optionsForm_->Settings().Colour(key);
}
