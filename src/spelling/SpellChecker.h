#pragma once
// Spell checking over Hunspell and the system's dictionaries, with the user's own words kept in
// dictionary.txt in the program folder ("Add to Dictionary"). A dictionary takes a good part of a
// second to load, so it loads on a thread of its own once there is text to check: until it is
// there, every word passes.
// Each word is asked once; the answer is kept, so a line checked again at every key costs a
// lookup per word.

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <future>
#include <memory>

class Hunspell;

namespace spelling {

class TSpellChecker : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kWordsFileName = "dictionary.txt";

    // `appendErrorLog` gets every failure: a dictionary or word file that cannot be read or saved.
    TSpellChecker(const QString& programFolder, std::function<void(const QString&)> appendErrorLog,
                  QStringList dictionaryFolders, QObject* parent = nullptr);
    ~TSpellChecker() override;

    // The languages installed in the dictionary folders.
    QStringList Languages() const;
    // Turns checking on or off and chooses the language; an empty one is the system's.
    void Configure(bool on, const QString& language);
    // There is text to check: the dictionary starts loading unless it is there or on its way.
    void Prepare();
    // The language checked now: chosen and installed; empty while off or when none is installed.
    QString Language() const { return on_ ? language_ : QString(); }
    // On, with its dictionary loaded.
    bool Ready() const { return on_ && dictionary_ != nullptr; }

    // Whether a word is spelt right; true while not Ready.
    bool IsCorrect(const QString& word);
    // Up to `most` spellings the dictionary offers instead.
    QStringList Suggestions(const QString& word, int most = 5);
    // Adds a word to the user's own words and keeps them in the file; false when not saved.
    bool AddWord(const QString& word);
    QString WordsPath() const { return wordsPath_; }

    // Waits until a dictionary being loaded is there (tests, and the end of the program).
    void WaitForDictionary();

signals:
    // What counts as spelt right has changed: checking went on or off, another dictionary
    // arrived, or a word was added.
    void Changed();

private:
    void LoadWords();
    void StartLoading(const QString& language);
    void TakeDictionary(int generation);
    std::string Encoded(const QString& word) const;
    QString Decoded(const std::string& word) const;

    QString wordsPath_;
    std::function<void(const QString&)> log_;
    QStringList folders_;
    bool on_ = false;
    QString language_; // the installed language chosen
    QSet<QString> ownWords_;
    std::unique_ptr<Hunspell> dictionary_;
    struct Loaded {
        std::unique_ptr<Hunspell> dictionary;
        QString failure;
    };
    std::future<Loaded> loading_;
    int generation_ = 0;         // of the dictionary loading or last loaded
    bool asked_ = false;         // the chosen dictionary was loaded, or is being or could not be
    bool latin1_ = false;        // the dictionary's words are in Latin-1, not UTF-8
    QHash<QString, bool> known_; // answers so far
};

} // namespace spelling
