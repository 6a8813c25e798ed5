#include "Settings.h"

#include "OwnerOnlyFile.h"

#include "Palette.h"
#include "TextCodec.h"

#include <QFile>
#include <algorithm>
#include <cmath>

#ifndef NORVALE_DOWNLOAD_URL
#error "NORVALE_DOWNLOAD_URL must name the download address of the quit message"
#endif

namespace {

using Kind = TSettings::Kind;

struct Row {
    const char* name;
    Kind kind;
    const char* holder;
    int initial;  // number, switch (0/1) or palette index; unused for texts and font names
    int fallback; // value when the file is read but the key is missing or does not parse; a text
                  // with 1 here keeps its initial text when the key is missing, and is written
                  // even when empty
    const char* initialText;
    int most = TSettings::kMostNumber; // the largest a number may be
};

// The file order. The status font style key is spelt as existing files hold it.
constexpr Row kRows[] = {
    {"StatusFontName", Kind::FontName, "StatusFont", 0, 0, "Tahoma"},
    {"StatusFontSize", Kind::FontSize, "StatusFont", 10, 10, ""},
    {"StausFontStyle", Kind::FontStyle, "StatusFont", TSettings::Bold, 0, ""},
    {"RoomFontName", Kind::FontName, "RoomFont", 0, 0, "Tahoma"},
    {"RoomFontSize", Kind::FontSize, "RoomFont", 11, 10, ""},
    {"RoomFontStyle", Kind::FontStyle, "RoomFont", TSettings::Bold, 0, ""},
    {"PrivateFontName", Kind::FontName, "PrivateFont", 0, 0, "Tahoma"},
    {"PrivateFontSize", Kind::FontSize, "PrivateFont", 11, 10, ""},
    {"PrivateFontStyle", Kind::FontStyle, "PrivateFont", 0, 0, ""},
    {"ColMyMsg", Kind::PaletteIndex, "ColMyMsg", 4, 4, ""},
    {"ColOtherMsg", Kind::PaletteIndex, "ColOtherMsg", 0, 0, ""},
    {"ColNoticeMsg", Kind::PaletteIndex, "ColNoticeMsg", 12, 1, ""},
    {"ColChatBg", Kind::PaletteIndex, "ColChatBg", 18, 15, ""},
    {"ColPrivateBg", Kind::PaletteIndex, "ColPrivateBg", 15, 15, ""},
    {"ColLocalStatus", Kind::PaletteIndex, "ColLocalStatus", 9, 9, ""},
    {"ColRemoteStatus", Kind::PaletteIndex, "ColRemoteStatus", 5, 12, ""},
    {"ColStatusBg", Kind::PaletteIndex, "ColStatusBg", 15, 15, ""},
    {"SndConnectChk", Kind::Switch, "SndConnectChk", 1, 0, ""},
    {"SndDisconnectChk", Kind::Switch, "SndDisconnectChk", 1, 0, ""},
    {"SndFailedChk", Kind::Switch, "SndFailedChk", 1, 0, ""},
    {"SndRoomChk", Kind::Switch, "SndRoomChk", 0, 0, ""},
    {"SndPrivateChk", Kind::Switch, "SndPrivateChk", 1, 0, ""},
    {"SndJoinChk", Kind::Switch, "SndJoinChk", 0, 0, ""},
    {"SndQuitChk", Kind::Switch, "SndQuitChk", 0, 0, ""},
    {"SndErrorChk", Kind::Switch, "SndErrorChk", 1, 0, ""},
    {"DefaultNickname", Kind::Text, "DefaultNickname", 0, 0, ""},
    {"AltNickname", Kind::Text, "AltNickname", 0, 0, ""},
    {"RealName", Kind::Text, "RealName", 0, 0, "user@norvale-software.example"},
    {"AwayMessage", Kind::Text, "AwayMessage", 0, 0, "Sorry, I Am Busy Right Now."},
    {"WelcomeTxtChk", Kind::Switch, "WelcomeTxtChk", 1, 0, ""},
    {"StripColCodesChk", Kind::Switch, "StripColCodesChk", 0, 0, ""},
    {"DebugInChk", Kind::Switch, "DebugInChk", 0, 0, ""},
    {"DebugOutChk", Kind::Switch, "DebugOutChk", 0, 0, ""},
    // Keys added later follow, so that older files still load and the keys above keep their
    // order. A file written before them lacks them: they take their initial value then.
    {"ShowConnectionAlerts1", Kind::Switch, "ShowConnectionAlerts1", 1, 1, ""},
    {"ShowRoomAlerts1", Kind::Switch, "ShowRoomAlerts1", 1, 1, ""},
    {"ShowPrivateChatAlerts1", Kind::Switch, "ShowPrivateChatAlerts1", 1, 1, ""},
    {"LastServerHost", Kind::Text, "ServerHost", 0, 0, ""},
    {"LastServerPort", Kind::Text, "ServerPort", 0, 0, ""},
    {"LastNickname", Kind::Text, "Username", 0, 0, ""},
    {"ColMentionMsg", Kind::PaletteIndex, "ColMentionMsg", 9, 9, ""},
    {"QuitMessage", Kind::Text, "QuitMessage", 0, 1,
     "Using Norvale IRC - Download FREE at " NORVALE_DOWNLOAD_URL},
    {"MostPrivateChats", Kind::Number, "MostPrivateChats", 50, 50, ""},
    // The pace of the lines the user sends: a burst of lines at once, then one per interval.
    {"SendBurstLines", Kind::Number, "SendBurstLines", 5, 5, ""},
    {"SendIntervalMs", Kind::Number, "SendIntervalMs", 2000, 2000, "", 60000},
    {"ReconnectChk", Kind::Switch, "ReconnectChk", 1, 1, ""},
    {"TimeStampsChk", Kind::Switch, "TimeStampsChk", 0, 0, ""},
    // Words that make a line speak to the user, separated by commas.
    {"HighlightWords", Kind::Text, "HighlightWords", 0, 0, ""},
    {"DesktopNotifyChk", Kind::Switch, "DesktopNotifyChk", 1, 1, ""},
    {"SpellCheckChk", Kind::Switch, "SpellCheckChk", 1, 1, ""},
    // The dictionary's language ("en_US"); none for the system's language.
    {"SpellLanguage", Kind::Text, "SpellLanguage", 0, 0, ""},
};

const Row* FindRow(const QString& key) {
    for (const Row& row : kRows) {
        if (key == QLatin1String(row.name)) {
            return &row;
        }
    }
    return nullptr;
}

const QString kSamples[] = {QStringLiteral("StatusFont"), QStringLiteral("RoomFont"),
                            QStringLiteral("PrivateFont")};

// Font sizes beyond this are taken as unreadable: a size of millions of points read from a
// damaged file would make every pane unusable.
constexpr int kLargestFontSize = 999;

// The raw-logging switches are written only when on.
bool WrittenOnlyWhenOn(const QString& key) {
    return key == QLatin1String("DebugInChk") || key == QLatin1String("DebugOutChk");
}

// A value is one line of the file, so it can carry no line break.
QString OneLine(QString text) {
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

// A value holding a control character (a tab aside, which trimming removes when the value is
// written) is damage, not a name or a text the user typed: it is unreadable.
bool Readable(const std::optional<QString>& text) {
    return text && std::none_of(text->cbegin(), text->cend(), [](QChar c) {
               return c.category() == QChar::Other_Control && c != QLatin1Char('\t');
           });
}

// The alternative nickname every copy once shipped with: a file that holds it was never given
// one of the user's own, and the same nickname for everyone is of no use when one is taken.
bool IsShippedAltNickname(const QString& key, const QString& text) {
    return key == QLatin1String("AltNickname") &&
           textcodec::TrimControls(text).compare(QLatin1String("ircpathwickuser"),
                                                 Qt::CaseInsensitive) == 0;
}

// A decimal integer; false when the text is none.
bool ParseInt(const std::optional<QString>& text, int& value) {
    bool ok = false;
    value = text ? text->toInt(&ok, 10) : 0;
    return ok;
}

} // namespace

const QList<TSettings::Key>& TSettings::Keys() {
    static const QList<Key> keys = [] {
        QList<Key> list;
        for (const Row& row : kRows) {
            list.append({QString::fromLatin1(row.name), row.kind, QString::fromLatin1(row.holder)});
        }
        return list;
    }();
    return keys;
}

TSettings::TSettings() {
    for (const Row& row : kRows) {
        const QString name = QString::fromLatin1(row.name);
        FontValue* font = FindFont(QString::fromLatin1(row.holder));
        switch (row.kind) {
        case Kind::FontName:
            font->family = QString::fromLatin1(row.initialText);
            break;
        case Kind::FontSize:
            font->pointSize = row.initial;
            break;
        case Kind::FontStyle:
            font->style = row.initial;
            break;
        case Kind::PaletteIndex:
            indices_.insert(name, row.initial);
            break;
        case Kind::Switch:
            switches_.insert(name, row.initial != 0);
            break;
        case Kind::Text:
            texts_.insert(name, QString::fromUtf8(row.initialText));
            break;
        case Kind::Number:
            numbers_.insert(name, row.initial);
            break;
        }
    }
}

TSettings TSettings::FromBytes(const QByteArray& bytes) {
    TSettings settings;
    settings.Read(textcodec::SplitLines(textcodec::DecodeTextFile(bytes)));
    return settings;
}

void TSettings::Read(const QList<QString>& lines) {
    // The first line whose name matches a key, without regard to case, gives its value.
    QHash<QString, QString> firstValues;
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0) {
            continue;
        }
        const QString name = line.left(eq).toCaseFolded();
        if (!firstValues.contains(name)) {
            firstValues.insert(name, line.mid(eq + 1));
        }
    }

    for (const Row& row : kRows) {
        const QString name = QString::fromLatin1(row.name);
        const auto found = firstValues.constFind(name.toCaseFolded());
        const std::optional<QString> value =
            found == firstValues.constEnd() ? std::nullopt : std::optional<QString>(*found);
        int number = 0;
        const bool isNumber = ParseInt(value, number);
        FontValue* font = FindFont(QString::fromLatin1(row.holder));
        switch (row.kind) {
        case Kind::FontName:
            if (Readable(value) && !value->isEmpty()) {
                font->family = *value;
            }
            break;
        case Kind::FontSize:
            font->pointSize =
                isNumber && number > 0 && number <= kLargestFontSize ? number : row.fallback;
            break;
        case Kind::FontStyle:
            font->style = isNumber ? (number & 0xFF) : row.fallback;
            break;
        case Kind::PaletteIndex:
            indices_[name] =
                isNumber ? (palette::IsEntry(number) ? number : palette::kNoEntry) : row.fallback;
            break;
        case Kind::Switch:
            // Only "1" is on; a switch the file does not hold at all takes its fallback.
            switches_[name] = value ? *value == QLatin1String("1") : row.fallback != 0;
            break;
        case Kind::Text:
            if (!value && row.fallback != 0) {
                texts_[name] = QString::fromUtf8(row.initialText);
            } else {
                texts_[name] =
                    Readable(value) && !IsShippedAltNickname(name, *value) ? *value : QString();
            }
            break;
        case Kind::Number:
            numbers_[name] = isNumber ? std::clamp(number, kLeastNumber, row.most) : row.fallback;
            break;
        }
    }
}

QString TSettings::InitialText(const QString& key) {
    for (const Row& row : kRows) {
        if (key == QLatin1String(row.name)) {
            return QString::fromUtf8(row.initialText);
        }
    }
    return {};
}

std::optional<QString> TSettings::FileValue(const QString& key) const {
    for (const Row& row : kRows) {
        if (key != QLatin1String(row.name)) {
            continue;
        }
        const FontValue* font = FindFont(QString::fromLatin1(row.holder));
        switch (row.kind) {
        case Kind::FontName:
            return OneLine(font->family);
        case Kind::FontSize:
            return QString::number(font->pointSize);
        case Kind::FontStyle:
            return QString::number(font->style);
        case Kind::PaletteIndex:
            return QString::number(PaletteIndex(key));
        case Kind::Switch:
            if (!Switch(key) && WrittenOnlyWhenOn(key)) {
                return std::nullopt;
            }
            return QString::fromLatin1(Switch(key) ? "1" : "0");
        case Kind::Text: {
            // A text that keeps its initial one when missing is written even when empty, so that
            // it reads back empty.
            const QString text = textcodec::TrimControls(OneLine(Text(key)));
            return text.isEmpty() && row.fallback == 0 ? std::nullopt
                                                       : std::optional<QString>(text);
        }
        case Kind::Number:
            return QString::number(Number(key));
        }
    }
    return std::nullopt;
}

QByteArray TSettings::ToBytes() const {
    QString text;
    for (const Row& row : kRows) {
        const QString key = QString::fromLatin1(row.name);
        if (const std::optional<QString> value = FileValue(key)) {
            text += key + QLatin1Char('=') + *value + QLatin1String("\r\n");
        }
    }
    return text.toUtf8();
}

bool TSettings::LoadFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return false;
    }
    // Loading changes no setting in the user's sense: the listener is kept and not told.
    std::function<void(const QString&)> listener = std::move(changed_);
    *this = FromBytes(bytes);
    changed_ = std::move(listener);
    return true;
}

void TSettings::SetChangeListener(std::function<void(const QString&)> listener) {
    changed_ = std::move(listener);
}

void TSettings::Changed(const QString& key) {
    if (changed_) {
        changed_(key);
    }
}

QString TSettings::OfferedNickname() const {
    const QString nickname = textcodec::TrimControls(Text(QStringLiteral("DefaultNickname")));
    return nickname.isEmpty() ? textcodec::TrimControls(Text(QStringLiteral("LastNickname")))
                              : nickname;
}

void TSettings::RememberConnection(const QString& host, quint16 port, const QString& nickname) {
    // The three change together: the listener is told once.
    bool changed = false;
    for (const auto& [key, text] :
         {std::pair{QStringLiteral("LastServerHost"), host},
          std::pair{QStringLiteral("LastServerPort"), QString::number(port)},
          std::pair{QStringLiteral("LastNickname"), nickname}}) {
        QString& held = texts_[key];
        changed = changed || held != text;
        held = text;
    }
    if (changed) {
        Changed(QStringLiteral("LastServerHost"));
    }
}

bool TSettings::SaveFile(const QString& path, QString* error) const {
    // Like every file that may hold a password, config.ini is readable by its owner only.
    return SaveOwnerOnlyFile(path, ToBytes(), error);
}

bool TSettings::Switch(const QString& key) const {
    return switches_.value(key, false);
}

void TSettings::SetSwitch(const QString& key, bool on) {
    if (auto it = switches_.find(key); it != switches_.end() && *it != on) {
        *it = on;
        Changed(key);
    }
}

QString TSettings::Text(const QString& key) const {
    return texts_.value(key);
}

void TSettings::SetText(const QString& key, const QString& text) {
    if (auto it = texts_.find(key); it != texts_.end() && *it != text) {
        *it = text;
        Changed(key);
    }
}

int TSettings::Number(const QString& key) const {
    return numbers_.value(key);
}

void TSettings::SetNumber(const QString& key, int number) {
    const Row* row = FindRow(key);
    const int kept = std::clamp(number, kLeastNumber, row ? row->most : kMostNumber);
    if (auto it = numbers_.find(key); it != numbers_.end() && *it != kept) {
        *it = kept;
        Changed(key);
    }
}

int TSettings::PaletteIndex(const QString& key) const {
    return indices_.value(key, palette::kNoEntry);
}

void TSettings::SetPaletteIndex(const QString& key, int index) {
    const int chosen = palette::IsEntry(index) ? index : palette::kNoEntry;
    if (auto it = indices_.find(key); it != indices_.end() && *it != chosen) {
        *it = chosen;
        Changed(key);
    }
}

QColor TSettings::Colour(const QString& key) const {
    if (!indices_.contains(key)) {
        return {};
    }
    return palette::Colour(PaletteIndex(key));
}

QFont TSettings::Font(const QString& sampleName) const {
    const FontValue* value = FindFont(sampleName);
    if (value == nullptr) {
        return {};
    }
    QFont font(value->family, value->pointSize);
    ApplyStyle(font, value->style);
    return font;
}

void TSettings::SetFont(const QString& sampleName, const QFont& font) {
    FontValue* value = FindFont(sampleName);
    if (value == nullptr) {
        return;
    }
    const FontValue before = *value;
    if (!font.family().isEmpty()) {
        value->family = font.family();
    }
    if (font.pointSize() > 0) {
        value->pointSize = font.pointSize();
    } else if (font.pixelSize() > 0) {
        // Sizes are kept in points; a pixel size counts at 96 dots per inch.
        value->pointSize = std::max(1, static_cast<int>(std::lround(font.pixelSize() * 0.75)));
    }
    value->style = StyleOf(font);
    if (value->family != before.family || value->pointSize != before.pointSize ||
        value->style != before.style) {
        Changed(sampleName);
    }
}

int TSettings::StyleOf(const QFont& font) {
    return (font.bold() ? Bold : 0) | (font.italic() ? Italic : 0) |
           (font.underline() ? Underline : 0) | (font.strikeOut() ? StrikeOut : 0);
}

void TSettings::ApplyStyle(QFont& font, int style) {
    font.setBold((style & Bold) != 0);
    font.setItalic((style & Italic) != 0);
    font.setUnderline((style & Underline) != 0);
    font.setStrikeOut((style & StrikeOut) != 0);
}

TSettings::FontValue* TSettings::FindFont(const QString& sampleName) {
    for (std::size_t i = 0; i < fonts_.size(); ++i) {
        if (sampleName == kSamples[i]) {
            return &fonts_[i];
        }
    }
    return nullptr;
}

const TSettings::FontValue* TSettings::FindFont(const QString& sampleName) const {
    return const_cast<TSettings*>(this)->FindFont(sampleName);
}
