#pragma once
// The bytes of the room names and nicknames a server sent in Windows-1252 rather than UTF-8, so
// that a name goes back to the server as the server wrote it. Shown names are decoded text; a
// name sent back in UTF-8 would reach a different room or person. One record per connection.

#include "ServerFeatures.h"

#include <QByteArray>
#include <QCache>
#include <QString>
#include <string>

class TWireNames {
public:
    // Names kept at most; beyond that the name used longest ago is forgotten (and then goes out
    // in UTF-8).
    static constexpr qsizetype kMostNames = 4096;

    // `rules`: how the server compares names, once it has said; null: names match exactly.
    explicit TWireNames(const TServerFeatures* rules = nullptr)
        : rules_(rules), bytes_(kMostNames) {}

    // Notes how a name arrived: read as Windows-1252 (its bytes are kept, which that encoding
    // gives back exactly) or as UTF-8 (any earlier bytes of the same text are forgotten: the
    // newest arrival is what the server now means by it).
    void Note(const QString& name, bool windows1252);
    // The bytes that name `name` on the wire: the server's own when it sent it in Windows-1252,
    // otherwise UTF-8.
    std::string Bytes(const QString& name) const;
    void Clear() { bytes_.clear(); }
    qsizetype Size() const { return bytes_.size(); }

private:
    // A name as the server compares names: "[bob]" and "{bob}" are one person where it says so.
    QString Key(const QString& name) const;

    const TServerFeatures* rules_;
    QCache<QString, QByteArray> bytes_; // by Key
};
