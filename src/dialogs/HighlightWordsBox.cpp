/*
 * Edits a list of highlight words with a list view, a line edit and Add and Remove buttons. Adding
 * splits the typed text into words, merges them with the listed ones by passing both through
 * THighlightWords' Join and then Split, and replaces the whole list. Both Add and Remove emit
 * Edited with the full list, while SetWords fills the list without emitting, so a caller can load
 * the words without the load counting as a user edit.
 */
#include "HighlightWordsBox.h"

#include "HighlightWords.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

THighlightWordsBox::THighlightWordsBox(QWidget* parent) : QWidget(parent) {
    HighlightWordsList = new QListWidget(this);
    HighlightWordsList->setObjectName("HighlightWordsList");
    // Several rows can be chosen, so one Remove can delete many words.
    HighlightWordsList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    HighlightWord = new QLineEdit(this);
    HighlightWord->setObjectName("HighlightWord");
    HighlightWord->setPlaceholderText("<Enter A Word To Highlight>");
    HighlightAddBtn = new QPushButton("Add", this);
    HighlightAddBtn->setObjectName("HighlightAddBtn");
    // The buttons are kept from becoming a dialog's default button when they have focus.
    HighlightAddBtn->setAutoDefault(false);
    HighlightRemoveBtn = new QPushButton("Remove", this);
    HighlightRemoveBtn->setObjectName("HighlightRemoveBtn");
    HighlightRemoveBtn->setAutoDefault(false);
    // Starts disabled because nothing is selected yet; the selection handler below turns it on and
    // off.
    HighlightRemoveBtn->setEnabled(false);

    // Return in the edit adds the words just as the Add button does.
    connect(HighlightWord, &QLineEdit::returnPressed, this,
            &THighlightWordsBox::HighlightAddBtnClick);
    connect(HighlightAddBtn, &QPushButton::clicked, this,
            &THighlightWordsBox::HighlightAddBtnClick);
    connect(HighlightRemoveBtn, &QPushButton::clicked, this,
            &THighlightWordsBox::HighlightRemoveBtnClick);
    connect(HighlightWordsList, &QListWidget::itemSelectionChanged, this, [this] {
        HighlightRemoveBtn->setEnabled(!HighlightWordsList->selectedItems().isEmpty());
    });

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(6, 2, 6, 4);
    layout->setVerticalSpacing(4);
    layout->addWidget(HighlightWordsList, 0, 0, 1, 3);
    layout->addWidget(HighlightWord, 1, 0);
    layout->addWidget(HighlightAddBtn, 1, 1);
    layout->addWidget(HighlightRemoveBtn, 1, 2);
}

void THighlightWordsBox::SetWords(const QStringList& words) {
    HighlightWordsList->clear();
    HighlightWordsList->addItems(words);
}

QStringList THighlightWordsBox::Words() const {
    QStringList words;
    for (int row = 0; row < HighlightWordsList->count(); ++row) {
        words.append(HighlightWordsList->item(row)->text());
    }
    return words;
}

void THighlightWordsBox::HighlightAddBtnClick() {
    const QStringList typed = filters::THighlightWords::Split(HighlightWord->text());
    // Text with no words leaves the list and the edit as they are, and emits nothing.
    if (typed.isEmpty()) {
        return;
    }
    // The list keeps each word once, in any letter case.
    SetWords(filters::THighlightWords::Split(filters::THighlightWords::Join(Words() + typed)));
    HighlightWord->clear();
    emit Edited(Words());
}

void THighlightWordsBox::HighlightRemoveBtnClick() {
    const QList<QListWidgetItem*> chosen = HighlightWordsList->selectedItems();
    if (chosen.isEmpty()) {
        return;
    }
    // Deleting the items removes them from the list widget, so Words() below already lacks them.
    qDeleteAll(chosen);
    emit Edited(Words());
}
