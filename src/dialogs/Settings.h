#pragma once
// Every user setting of the client, one value per key of config.ini, and the file's codec.
// The options dialog owns one TSettings and edits it; the rest of the program reads it by key
// at the moment a value is needed.

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QList>
#include <QString>
#include <array>
#include <functional>
#include <optional>

class TSettings {
public:
    enum class Kind { FontName, FontSize, FontStyle, PaletteIndex, Switch, Text, Number };

    struct Key {
        QString name; // as written in config.ini
        Kind kind;
        QString holder; // the control holding the value: a font sample label for font keys
    };

    // The keys in the order config.ini is read and written: the 33 the file has always held, then
    // the tray alert switches, the last connection's server, port and nickname, the mention colour,
    // the quit message, the most private chats others may open, the pace of sending, the switch
    // that tries a lost connection again, the one that puts the time before chat lines, the
    // highlight words, the desktop notification switch, and spell checking with its language.
    static const QList<Key>& Keys();

    // Font style bits as config.ini stores them.
    enum StyleBit { Bold = 1, Italic = 2, Underline = 4, StrikeOut = 8 };

    // The built-in values, which hold when config.ini cannot be read at all.
    TSettings();

    // Settings read from the bytes of a config.ini that could be read: a key that is missing or
    // whose value does not parse takes its fallback.
    static TSettings FromBytes(const QByteArray& bytes);

    // A whole new config.ini: key order, CR LF line ends, UTF-8 without byte-order mark.
    QByteArray ToBytes() const;

    // The value config.ini holds for `key` as it would be written now; empty when no line is
    // written for it (an empty text, a debug switch that is off, an unknown key).
    std::optional<QString> FileValue(const QString& key) const;

    // Reads `path`; false (settings unchanged) when the file cannot be read.
    bool LoadFile(const QString& path);

    // Told the key (the sample label's name for a font) whenever a setter changes a value; a
    // setter that leaves the value as it was, and loading a file, tell nothing.
    void SetChangeListener(std::function<void(const QString&)> listener);

    // The nickname the connect dialog offers: the default nickname, or the last one used when no
    // default is set. Trimmed.
    QString OfferedNickname() const;
    // Keeps the server, port and nickname of a connection being started.
    void RememberConnection(const QString& host, quint16 port, const QString& nickname);
    // Replaces `path` whole; on failure the old file stays and `error` gets the description.
    bool SaveFile(const QString& path, QString* error = nullptr) const;

    bool Switch(const QString& key) const;
    void SetSwitch(const QString& key, bool on);

    // The text a text key holds before any file is read; empty for other keys.
    static QString InitialText(const QString& key);
    // The text as held, untrimmed; trimming happens when the file is written.
    QString Text(const QString& key) const;
    void SetText(const QString& key, const QString& text);

    // A whole number from kLeastNumber to kMostNumber (to 60000 for the send interval in
    // milliseconds); a value outside them is taken as the nearest of the two.
    static constexpr int kLeastNumber = 1;
    static constexpr int kMostNumber = 999;
    int Number(const QString& key) const;
    void SetNumber(const QString& key, int number);

    // 0 to 49, or -1 when no entry is chosen.
    int PaletteIndex(const QString& key) const;
    // Any index outside the palette chooses no entry.
    void SetPaletteIndex(const QString& key, int index);
    // The chosen entry's colour now; with no entry chosen, the desktop's scroll-bar colour.
    QColor Colour(const QString& key) const;

    // "StatusFont", "RoomFont" or "PrivateFont": family, size in points and style.
    QFont Font(const QString& sampleName) const;
    void SetFont(const QString& sampleName, const QFont& font);

    // Style bits of a font and the font with those bits applied.
    static int StyleOf(const QFont& font);
    static void ApplyStyle(QFont& font, int style);

private:
    struct FontValue {
        QString family;
        int pointSize = 10;
        int style = 0;
    };

    FontValue* FindFont(const QString& sampleName);
    const FontValue* FindFont(const QString& sampleName) const;
    void Read(const QList<QString>& lines);
    void Changed(const QString& key);

    std::array<FontValue, 3> fonts_; // StatusFont, RoomFont, PrivateFont
    QHash<QString, int> indices_;
    QHash<QString, bool> switches_;
    QHash<QString, QString> texts_;
    QHash<QString, int> numbers_;
    std::function<void(const QString&)> changed_;
};
