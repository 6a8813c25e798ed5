#include "DialogParts.h"

#include "Dialogs.h"
#include "ServerFieldRules.h"

#include <QApplication>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>

QToolButton* AddToolButton(QToolBar* bar, const char* name, const QString& caption,
                           const QString& hint, QStyle::StandardPixmap picture) {
    auto* button = new QToolButton(bar);
    button->setObjectName(QLatin1String(name));
    button->setText(caption);
    button->setToolTip(hint);
    button->setIcon(QApplication::style()->standardIcon(picture));
    button->setIconSize(QSize(24, 24));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setMinimumWidth(64);
    bar->addWidget(button);
    return button;
}

QLineEdit* MakeLineEdit(QWidget* parent, const char* name, const QString& hint,
                        const QString& cue) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setToolTip(hint);
    edit->setPlaceholderText(cue);
    return edit;
}

bool ApplyFieldCheck(platform::Dialogs& dialogs, QWidget* parent, QLineEdit* field,
                     const FieldCheck& check) {
    field->setText(check.normalised);
    if (check.ok())
        return true;
    dialogs.ShowMessage(parent, check.error);
    field->setFocus();
    return false;
}
