#pragma once
// The options dialog's ignore list: the masks with the kinds of line each silences, and an editor
// below to add a mask, change its kinds or remove it. Every change is kept in the ignore file at
// once, as /ignore keeps it.

#include "IgnoreList.h"

#include <QList>
#include <QWidget>
#include <utility>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace platform {
class Dialogs;
}

class TIgnoreListPage : public QWidget {
    Q_OBJECT
public:
    TIgnoreListPage(filters::TIgnoreList& list, platform::Dialogs& dialogs,
                    QWidget* parent = nullptr);

    // Shows the list as it is now (it may have changed by /ignore since the page was shown).
    void Refresh();

    // Lists the mask in the editor with the kinds checked there, or gives a listed one those kinds.
    void IgnoreAddBtnClick();
    // Takes the chosen mask off the list.
    void IgnoreRemoveBtnClick();

private:
    void EntryChosen();
    void Saved(bool saved);

    filters::TIgnoreList& list_;
    platform::Dialogs& dialogs_;
    QTreeWidget* IgnoreListView = nullptr;
    QLineEdit* IgnoreMask = nullptr;
    QList<std::pair<filters::IgnoreType, QCheckBox*>> typeBoxes_; // in the order shown
    QPushButton* IgnoreAddBtn = nullptr;
    QPushButton* IgnoreRemoveBtn = nullptr;
};
