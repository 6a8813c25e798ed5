/*
 * Underlines misspelt words in a line edit and builds its spelling context menu. Recheck runs on
 * each text, cursor or dictionary change, keeps the words CheckedWords picks under the current
 * rules that the checker rejects, and passes a changed set to Show. Show sends them to the box as
 * formats of an empty input method event. The event filter watches the same box: input method
 * events pause marking while text is composed, and context menu events get the menu from MakeMenu.
 * composing_, sending_ and marked_ are the state these paths share.
 */
#include "SpellMarks.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTextCharFormat>

namespace panes {

namespace {

// Suggestions offered in the menu; the first few are the likely ones.
constexpr int kMostSuggestions = 5;

} // namespace

TSpellMarks::TSpellMarks(QLineEdit* input, spelling::TSpellChecker& checker,
                         std::function<spelling::WordRules()> rules)
    : QObject(input), input_(input), checker_(&checker), rules_(std::move(rules)) {
    // The filter sees input method and context menu events before the box handles them.
    input_->installEventFilter(this);
    connect(input_, &QLineEdit::textChanged, this, &TSpellMarks::Recheck);
    connect(input_, &QLineEdit::cursorPositionChanged, this, &TSpellMarks::Recheck);
    connect(checker_, &spelling::TSpellChecker::Changed, this, &TSpellMarks::Recheck);
}

void TSpellMarks::Recheck() {
    QList<spelling::WordSpan> marks;
    const QString text = input_->text();
    // No language chosen, or no text, gives no words and so an empty mark list, which clears any
    // marks shown.
    const bool checking = checker_ != nullptr && !checker_->Language().isEmpty() && !text.isEmpty();
    const QList<spelling::WordSpan> words =
        checking ? spelling::CheckedWords(text, rules_()) : QList<spelling::WordSpan>();
    if (!words.isEmpty()) {
        checker_->Prepare(); // the dictionary loads once there is a word to check
    }
    if (!words.isEmpty() && checker_->Ready()) {
        const int cursor = input_->cursorPosition();
        for (const spelling::WordSpan& word : words) {
            // A word ending exactly at the cursor is still being typed: with text "helo wrld" and
            // the cursor at 9, only "helo" can be marked.
            if (word.start + word.length != cursor &&
                !checker_->IsCorrect(text.mid(word.start, word.length))) {
                marks.append(word);
            }
        }
    }
    // Unchanged marks send nothing; while an input method composes the marks wait, and the filter
    // asks again once it ends.
    if (marks != marked_ && !composing_) {
        Show(marks);
    }
}

void TSpellMarks::Show(const QList<spelling::WordSpan>& marks) {
    marked_ = marks;
    QTextCharFormat wave;
    wave.setUnderlineStyle(QTextCharFormat::WaveUnderline);
    wave.setUnderlineColor(Qt::red);
    QList<QInputMethodEvent::Attribute> attributes;
    const int cursor = input_->cursorPosition();
    for (const spelling::WordSpan& mark : marks) {
        // Positions count from the cursor, as an input method's do.
        attributes.append(
            {QInputMethodEvent::TextFormat, int(mark.start) - cursor, int(mark.length), wave});
    }
    QInputMethodEvent event(QString(), attributes);
    // The flag lets eventFilter tell this event from an input method's own.
    sending_ = true;
    QCoreApplication::sendEvent(input_, &event);
    sending_ = false;
}

QMenu* TSpellMarks::MakeMenu(int position) {
    QMenu* menu = input_->createStandardContextMenu();
    if (checker_ == nullptr || !checker_->Ready()) {
        return menu;
    }
    const QString text = input_->text();
    for (const spelling::WordSpan& word : spelling::CheckedWords(text, rules_())) {
        const QString spelt = text.mid(word.start, word.length);
        // The end is inclusive, so a click just after the last letter still counts: a word at 4 of
        // length 3 takes positions 4 to 7.
        if (position < word.start || position > word.start + word.length ||
            checker_->IsCorrect(spelt)) {
            continue;
        }
        // New items go above the first standard item; with no items, first is null and
        // insertAction appends them.
        QAction* first = menu->actions().value(0);
        const QStringList suggestions = checker_->Suggestions(spelt, kMostSuggestions);
        for (const QString& suggestion : suggestions) {
            QAction* item = new QAction(suggestion, menu);
            item->setObjectName(QStringLiteral("SpellSuggestion"));
            connect(item, &QAction::triggered, this, [this, word, suggestion] {
                input_->setSelection(int(word.start), int(word.length));
                input_->insert(suggestion);
            });
            menu->insertAction(first, item);
        }
        if (suggestions.isEmpty()) {
            QAction* none = new QAction(QStringLiteral("(No Suggestions)"), menu);
            none->setEnabled(false);
            menu->insertAction(first, none);
        }
        QAction* add = new QAction(QStringLiteral("Add to Dictionary"), menu);
        add->setObjectName(QStringLiteral("AddToDictionary1"));
        connect(add, &QAction::triggered, this, [this, spelt] {
            if (checker_ != nullptr) {
                checker_->AddWord(spelt);
            }
        });
        menu->insertAction(first, add);
        menu->insertSeparator(first);
        // Only the first misspelt word under the click gets items.
        break;
    }
    return menu;
}

bool TSpellMarks::eventFilter(QObject* watched, QEvent* event) {
    if (watched == input_ && event->type() == QEvent::InputMethod && !sending_) {
        // An input method's own text: marks wait until it is done, then come back.
        composing_ = !static_cast<QInputMethodEvent*>(event)->preeditString().isEmpty();
        if (!composing_) {
            // Clearing marked_ makes the queued Recheck send the marks even if they match the old
            // ones; it is queued so it runs after the box has taken this event.
            marked_.clear();
            QMetaObject::invokeMethod(this, &TSpellMarks::Recheck, Qt::QueuedConnection);
        }
    } else if (watched == input_ && event->type() == QEvent::ContextMenu) {
        const auto* click = static_cast<QContextMenuEvent*>(event);
        QMenu* menu = MakeMenu(input_->cursorPositionAt(click->pos()));
        // The menu deletes itself when closed; returning true below keeps the box from opening its
        // own menu.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(click->globalPos());
        return true;
    }
    return false;
}

} // namespace panes
