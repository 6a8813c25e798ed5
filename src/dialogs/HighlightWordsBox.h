#pragma once
// The options dialog's list of highlight words: the words, a box to type new ones (several at once
// with commas between them) and buttons to add and remove.

#include <QStringList>
#include <QWidget>

class QLineEdit;
class QListWidget;
class QPushButton;

class THighlightWordsBox : public QWidget {
    Q_OBJECT
public:
    explicit THighlightWordsBox(QWidget* parent = nullptr);

    void SetWords(const QStringList& words);
    QStringList Words() const;

    void HighlightAddBtnClick();
    void HighlightRemoveBtnClick();

signals:
    // The user added or removed words.
    void Edited(const QStringList& words);

private:
    QListWidget* HighlightWordsList = nullptr;
    QLineEdit* HighlightWord = nullptr;
    QPushButton* HighlightAddBtn = nullptr;
    QPushButton* HighlightRemoveBtn = nullptr;
};
