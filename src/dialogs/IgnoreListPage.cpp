/*
 * Shows and edits the ignore list, a list of masks each with a set of line kinds. The tree shows
 * one row per entry of the list, in the list's order, and a row's index is used to find its entry
 * in Entries(). Choosing a row copies its mask and kinds into the editor below the tree. Add and
 * Remove change the list through TIgnoreList's Set and Remove, and Saved then rebuilds the tree
 * with Refresh and warns when the change could not be written to the file.
 */
#include "IgnoreListPage.h"

#include "Dialogs.h"
#include "IgnoreMask.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using filters::IgnoreTypes;

namespace {

// The width, in pixels, of the mask column; the kinds column takes the rest.
constexpr int kMaskColumnWidth = 220;
// The kind check boxes are laid out three to a row: box 4 goes to row 4/3 = 1 and column 4%3 = 1.
constexpr int kTypeColumns = 3;

} // namespace

TIgnoreListPage::TIgnoreListPage(filters::TIgnoreList& list, platform::Dialogs& dialogs,
                                 QWidget* parent)
    : QWidget(parent), list_(list), dialogs_(dialogs) {
    IgnoreListView = new QTreeWidget(this);
    IgnoreListView->setObjectName("IgnoreListView");
    IgnoreListView->setHeaderLabels({"Mask", "Ignores"});
    IgnoreListView->setRootIsDecorated(false);
    IgnoreListView->setColumnWidth(0, kMaskColumnWidth);
    IgnoreListView->header()->setStretchLastSection(true);
    connect(IgnoreListView, &QTreeWidget::itemSelectionChanged, this,
            &TIgnoreListPage::EntryChosen);

    IgnoreMask = new QLineEdit(this);
    IgnoreMask->setObjectName("IgnoreMask");
    IgnoreMask->setPlaceholderText("<Nickname or nick!user@host, * and ? as wildcards>");
    connect(IgnoreMask, &QLineEdit::returnPressed, this, &TIgnoreListPage::IgnoreAddBtnClick);

    auto* types = new QGridLayout;
    types->setContentsMargins(0, 0, 0, 0);
    types->setVerticalSpacing(2);
    int index = 0;
    for (const filters::IgnoreTypeName& name : filters::IgnoreTypeNames()) {
        auto* box = new QCheckBox(name.caption, this);
        // The box is named after the kind's word with its first letter in capitals: a word such as
        // "ctcp" gives "IgnoreCtcp".
        box->setObjectName("Ignore" + name.word.left(1).toUpper() + name.word.mid(1));
        // Every kind starts checked, so adding a new mask by default ignores it in every kind of
        // line.
        box->setChecked(true);
        typeBoxes_.append({name.type, box});
        types->addWidget(box, index / kTypeColumns, index % kTypeColumns);
        ++index;
    }

    IgnoreAddBtn = new QPushButton("Add / Change", this);
    IgnoreAddBtn->setObjectName("IgnoreAddBtn");
    IgnoreAddBtn->setAutoDefault(false);
    connect(IgnoreAddBtn, &QPushButton::clicked, this, &TIgnoreListPage::IgnoreAddBtnClick);
    IgnoreRemoveBtn = new QPushButton("Remove", this);
    IgnoreRemoveBtn->setObjectName("IgnoreRemoveBtn");
    IgnoreRemoveBtn->setAutoDefault(false);
    IgnoreRemoveBtn->setEnabled(false);
    connect(IgnoreRemoveBtn, &QPushButton::clicked, this, &TIgnoreListPage::IgnoreRemoveBtnClick);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(IgnoreAddBtn);
    buttons->addWidget(IgnoreRemoveBtn);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(IgnoreListView, 1);
    layout->addWidget(IgnoreMask);
    layout->addLayout(types);
    layout->addLayout(buttons);
}

void TIgnoreListPage::Refresh() {
    // The editor's text is read before the tree is cleared, so that the row being edited can be
    // chosen again after the rebuild.
    const QString chosen = IgnoreMask->text();
    IgnoreListView->clear();
    for (const filters::IgnoreEntry& entry : list_.Entries()) {
        auto* row = new QTreeWidgetItem(IgnoreListView, {entry.mask, IgnoreTypeWords(entry.types)});
        row->setToolTip(0, entry.mask);
    }
    // The editor's text is normalised as Add does it, so a mask typed in another form still finds
    // its row.
    if (const qsizetype at = list_.IndexOf(filters::NormalizedMask(chosen).value_or(QString()));
        at >= 0) {
        IgnoreListView->setCurrentItem(IgnoreListView->topLevelItem(int(at)));
    }
    // Remove is enabled only when a row is current after the rebuild.
    IgnoreRemoveBtn->setEnabled(IgnoreListView->currentItem() != nullptr);
}

void TIgnoreListPage::EntryChosen() {
    // The row is -1 when there is no current item, as after clear().
    const int row = IgnoreListView->indexOfTopLevelItem(IgnoreListView->currentItem());
    IgnoreRemoveBtn->setEnabled(row >= 0);
    // Also checks the row against the list's size, because the list may have changed (by /ignore)
    // since the tree was last built.
    if (row < 0 || row >= list_.Entries().size()) {
        return;
    }
    const filters::IgnoreEntry& entry = list_.Entries()[row];
    IgnoreMask->setText(entry.mask);
    for (const auto& [type, box] : typeBoxes_) {
        box->setChecked(entry.types.testFlag(type));
    }
}

void TIgnoreListPage::IgnoreAddBtnClick() {
    const std::optional<QString> mask = filters::NormalizedMask(IgnoreMask->text());
    if (!mask) {
        dialogs_.ShowMessage(this, "Please enter a nickname or a mask such as nick!user@host.");
        IgnoreMask->setFocus();
        return;
    }
    IgnoreTypes types;
    for (const auto& [type, box] : typeBoxes_) {
        types.setFlag(type, box->isChecked());
    }
    // No kind checked means no flag set, which is refused instead of storing an entry that ignores
    // nothing.
    if (!types) {
        dialogs_.ShowMessage(this, "Please choose at least one kind of line to ignore.");
        return;
    }
    // The normalised mask is put back into the editor before Saved, so that Refresh finds that
    // mask's row and chooses it again.
    IgnoreMask->setText(*mask);
    // Set adds the mask or replaces the kinds of a mask already listed, and its result tells
    // whether the file was written.
    Saved(list_.Set(*mask, types));
}

void TIgnoreListPage::IgnoreRemoveBtnClick() {
    const int row = IgnoreListView->indexOfTopLevelItem(IgnoreListView->currentItem());
    if (row < 0 || row >= list_.Entries().size()) {
        return;
    }
    // The editor is cleared first, so that Refresh finds no row to choose again once the entry is
    // gone.
    IgnoreMask->clear();
    Saved(list_.Remove(list_.Entries()[row].mask));
}

// The tree is rebuilt whether or not the save worked, since the list in memory has changed in
// either case.
void TIgnoreListPage::Saved(bool saved) {
    Refresh();
    if (!saved) {
        // The change holds for this run; the user must know it was not kept.
        dialogs_.ShowMessage(this, "Error Saving " + list_.Path());
    }
}
