#pragma once
// Spell checking in an input box: misspelt words are underlined with a red wave, as desktop
// programs mark them, and the box's context menu offers, over the word clicked, the dictionary's
// suggestions and "Add to Dictionary" above the usual edit items. The word being typed (the one
// the cursor ends) is marked once the cursor leaves it.
//
// A line edit draws formats only for an input method's text, so the marks reach it as an input
// method event that carries formats alone; none is sent while an input method composes.

#include "SpellChecker.h"
#include "SpellWords.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

class QLineEdit;
class QMenu;

namespace panes {

class TSpellMarks : public QObject {
    Q_OBJECT
public:
    // Watches `input`; owned by it. `rules` says, when asked, which words name people or rooms
    // here.
    TSpellMarks(QLineEdit* input, spelling::TSpellChecker& checker,
                std::function<spelling::WordRules()> rules);

    // The words marked now.
    const QList<spelling::WordSpan>& Marked() const { return marked_; }
    // The context menu for a click at character `position`; the caller owns it.
    QMenu* MakeMenu(int position);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Recheck();
    void Show(const QList<spelling::WordSpan>& marks);

    QLineEdit* input_;
    QPointer<spelling::TSpellChecker> checker_;
    std::function<spelling::WordRules()> rules_;
    QList<spelling::WordSpan> marked_;
    bool composing_ = false; // an input method's text is under way
    bool sending_ = false;   // the event going to the box is the marks'
};

} // namespace panes
