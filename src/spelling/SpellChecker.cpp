/*
 * Wraps one Hunspell dictionary for the language Configure chose, together with the user's own
 * words and a cache of answers. Prepare starts a load on a worker thread. The worker posts
 * TakeDictionary back to this object, which adopts the result only if generation_ still matches
 * the load's number. Until a dictionary is adopted, IsCorrect passes every word and Suggestions
 * offers none.
 */
#include "SpellChecker.h"

#include "Dictionaries.h"
#include "TextCodec.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSaveFile>
#include <hunspell/hunspell.hxx>

namespace spelling {

namespace {

// Longer words are no prose; Hunspell would only spend time on them.
constexpr qsizetype kLongestWord = 60;
// Answers kept before they are forgotten, so a long session's memory stays bounded.
constexpr qsizetype kMostKnown = 20000;

} // namespace

TSpellChecker::TSpellChecker(const QString& programFolder,
                             std::function<void(const QString&)> appendErrorLog,
                             QStringList dictionaryFolders, QObject* parent)
    : QObject(parent),
      wordsPath_(QDir(programFolder).absoluteFilePath(QLatin1String(kWordsFileName))),
      log_(std::move(appendErrorLog)), folders_(std::move(dictionaryFolders)) {
    LoadWords();
}

TSpellChecker::~TSpellChecker() {
    // The worker lambda captures this, so destruction waits for any load still running.
    if (loading_.valid()) {
        loading_.wait();
    }
}

QStringList TSpellChecker::Languages() const {
    return InstalledLanguages(folders_);
}

void TSpellChecker::Configure(bool on, const QString& language) {
    // When off, the list is empty, so chosen is empty. When on, with "fr_FR" not installed, a
    // system locale of "de_AT" and {"de_DE", "en_US"} installed, chosen is "de_DE".
    const QStringList installed = on ? Languages() : QStringList();
    const QString chosen = installed.contains(language)
                               ? language
                               : LanguageForLocale(QLocale::system().name(), installed);
    if (on == on_ && chosen == language_) {
        return;
    }
    on_ = on;
    // Turning on again with the same language keeps the dictionary. Bumping generation_ makes a
    // TakeDictionary already queued for the old load ignore it, and clearing asked_ lets Prepare
    // load anew.
    if (chosen != language_ || !on) {
        language_ = on ? chosen : QString();
        dictionary_.reset();
        known_.clear();
        asked_ = false;
        ++generation_; // a dictionary still loading is not taken
    }
    emit Changed();
}

void TSpellChecker::Prepare() {
    // asked_ allows one load per chosen language, even when that load fails or finds no files.
    if (on_ && !asked_ && !language_.isEmpty()) {
        asked_ = true;
        StartLoading(language_);
    }
}

void TSpellChecker::StartLoading(const QString& language) {
    if (loading_.valid()) {
        loading_.wait(); // the language changed while a dictionary was loading
        loading_ = {};
    }
    // The number is captured by this load, so a call queued by any earlier load carries an older
    // one and is ignored.
    const int generation = ++generation_;
    const DictionaryFiles files = FindDictionary(language, folders_);
    // With no files found, nothing loads and asked_ stays set, so checking stays unready until
    // Configure picks another language.
    if (files.aff.isEmpty()) {
        return;
    }
    loading_ = std::async(std::launch::async, [this, files, generation] {
        Loaded loaded;
        try {
            loaded.dictionary = std::make_unique<Hunspell>(
                QFile::encodeName(files.aff).constData(), QFile::encodeName(files.dic).constData());
        } catch (const std::exception& failure) {
            loaded.failure = QStringLiteral("LOAD ERROR Failed To Load ") + files.dic + u' ' +
                             QString::fromLocal8Bit(failure.what());
        }
        // TakeDictionary runs on this object's thread. Its get() waits for the lambda to return
        // the result it posted this call before.
        QMetaObject::invokeMethod(
            this, [this, generation] { TakeDictionary(generation); }, Qt::QueuedConnection);
        return loaded;
    });
}

void TSpellChecker::TakeDictionary(int generation) {
    // get() leaves the future invalid, so a second call for the same load, such as the queued one
    // after WaitForDictionary, returns here.
    if (generation != generation_ || !loading_.valid()) {
        return; // taken already, or a later choice replaced it
    }
    Loaded loaded = loading_.get();
    if (loaded.dictionary == nullptr) {
        log_(loaded.failure);
        return;
    }
    dictionary_ = std::move(loaded.dictionary);
    // Any encoding name starting with ISO8859-1, in any letter case, makes Encoded and Decoded use
    // Latin-1 rather than UTF-8.
    latin1_ = QByteArray::fromStdString(dictionary_->get_dict_encoding())
                  .toUpper()
                  .startsWith("ISO8859-1");
    for (const QString& word : std::as_const(ownWords_)) {
        dictionary_->add(Encoded(word));
    }
    known_.clear();
    emit Changed();
}

void TSpellChecker::WaitForDictionary() {
    Prepare();
    if (loading_.valid()) {
        loading_.wait();
        // Takes the result at once with the current number; the queued call that follows finds the
        // future spent.
        TakeDictionary(generation_);
    }
}

std::string TSpellChecker::Encoded(const QString& word) const {
    return (latin1_ ? word.toLatin1() : word.toUtf8()).toStdString();
}

QString TSpellChecker::Decoded(const std::string& word) const {
    return latin1_ ? QString::fromLatin1(word) : QString::fromStdString(word);
}

bool TSpellChecker::IsCorrect(const QString& word) {
    // Words passed here are not cached, so they are asked again once the dictionary is ready.
    if (!Ready() || word.size() > kLongestWord) {
        return true;
    }
    if (const auto known = known_.constFind(word); known != known_.constEnd()) {
        return *known;
    }
    // The whole cache is dropped at the limit rather than one entry at a time.
    if (known_.size() >= kMostKnown) {
        known_.clear();
    }
    const bool correct = ownWords_.contains(word) || dictionary_->spell(Encoded(word));
    known_.insert(word, correct);
    return correct;
}

QStringList TSpellChecker::Suggestions(const QString& word, int most) {
    QStringList offered;
    if (!Ready() || word.size() > kLongestWord) {
        return offered;
    }
    for (const std::string& suggestion : dictionary_->suggest(Encoded(word))) {
        // A `most` of zero or less returns an empty list.
        if (offered.size() >= most) {
            break;
        }
        offered.append(Decoded(suggestion));
    }
    return offered;
}

void TSpellChecker::LoadWords() {
    QFile file(wordsPath_);
    if (!file.exists()) {
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        log_(QStringLiteral("LOAD ERROR Failed To Load ") + wordsPath_ + u' ' + file.errorString());
        return;
    }
    // Lines are trimmed and blank ones skipped; a byte-order mark or Windows-1252 line still
    // decodes.
    for (const QString& line : textcodec::SplitLines(textcodec::DecodeTextFile(file.readAll()))) {
        const QString word = line.trimmed();
        if (!word.isEmpty()) {
            ownWords_.insert(word);
        }
    }
}

bool TSpellChecker::AddWord(const QString& word) {
    const QString added = word.trimmed();
    // An empty or known word counts as saved without touching the file.
    if (added.isEmpty() || ownWords_.contains(added)) {
        return true;
    }
    ownWords_.insert(added);
    if (dictionary_ != nullptr) {
        dictionary_->add(Encoded(added));
    }
    known_.insert(added, true);
    emit Changed();

    // The whole set is rewritten sorted case-insensitively, each word followed by CR LF, in UTF-8.
    // QSaveFile replaces the file only on commit.
    QStringList words(ownWords_.cbegin(), ownWords_.cend());
    words.sort(Qt::CaseInsensitive);
    const QByteArray bytes = (words.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
    QSaveFile file(wordsPath_);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit()) {
        return true;
    }
    // The word stays in memory and in the dictionary even though it was not saved.
    log_(QStringLiteral("Dictionary Save Error ") + file.errorString());
    return false;
}

} // namespace spelling
