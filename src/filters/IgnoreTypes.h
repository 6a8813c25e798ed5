#pragma once
// The kinds of line an ignore mask can silence, with the words that name them in /ignore, in the
// ignore file and in the options dialog.

#include <QFlags>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace filters {

enum class IgnoreType : unsigned {
    Messages = 0x01, // messages and actions in rooms
    Notices = 0x02,
    Private = 0x04, // private messages and actions
    Ctcp = 0x08,    // CTCP requests other than actions
    Invites = 0x10,
    Joins = 0x20, // joins, parts and quits
};
Q_DECLARE_FLAGS(IgnoreTypes, IgnoreType)
Q_DECLARE_OPERATORS_FOR_FLAGS(IgnoreTypes)

constexpr IgnoreTypes kAllIgnoreTypes =
    IgnoreTypes::fromInt(0x3F); // every type above: what a mask typed alone ignores

struct IgnoreTypeName {
    IgnoreType type;
    QString word;    // as typed and stored: "messages"
    QString caption; // as the options dialog shows it: "Messages"
};
// In the order they are listed.
const QList<IgnoreTypeName>& IgnoreTypeNames();

// "all", or the types' words joined by `separator`.
QString IgnoreTypeWords(IgnoreTypes types, const QString& separator = QStringLiteral(", "));
// The types named by words ("all", "messages", "joins", "parts", "quits", ... in any letter case);
// nothing when a word names none, and `unknown` gets it.
std::optional<IgnoreTypes> ReadIgnoreTypes(const QStringList& words, QString* unknown = nullptr);

} // namespace filters
