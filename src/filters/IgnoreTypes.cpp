/*
 * Keeps the one table of ignore types with their stored words and dialog captions, and converts
 * between a set of types and its words in both directions.
 */
#include "IgnoreTypes.h"

namespace filters {

const QList<IgnoreTypeName>& IgnoreTypeNames() {
    // Built once on first use; its order is the order IgnoreTypeWords writes words in.
    static const QList<IgnoreTypeName> names = {
        {IgnoreType::Messages, QStringLiteral("messages"), QStringLiteral("Messages")},
        {IgnoreType::Notices, QStringLiteral("notices"), QStringLiteral("Notices")},
        {IgnoreType::Private, QStringLiteral("private"), QStringLiteral("Private")},
        {IgnoreType::Ctcp, QStringLiteral("ctcp"), QStringLiteral("CTCP")},
        {IgnoreType::Invites, QStringLiteral("invites"), QStringLiteral("Invites")},
        {IgnoreType::Joins, QStringLiteral("joins"), QStringLiteral("Joins/Parts/Quits")},
    };
    return names;
}

QString IgnoreTypeWords(IgnoreTypes types, const QString& separator) {
    // Only the full set reads as "all": Messages and Ctcp alone give "messages, ctcp", and an
    // empty set gives an empty text.
    if (types == kAllIgnoreTypes) {
        return QStringLiteral("all");
    }
    QStringList words;
    for (const IgnoreTypeName& name : IgnoreTypeNames()) {
        if (types.testFlag(name.type)) {
            words.append(name.word);
        }
    }
    return words.join(separator);
}

std::optional<IgnoreTypes> ReadIgnoreTypes(const QStringList& words, QString* unknown) {
    IgnoreTypes types;
    for (const QString& typed : words) {
        // Lowered only for comparing; `unknown` gets the word as typed.
        const QString word = typed.toLower();
        if (word == QLatin1String("all")) {
            types |= kAllIgnoreTypes;
            continue;
        }
        // Parts and quits go with joins: one switch for a user's comings and goings.
        const QString named =
            word == QLatin1String("parts") || word == QLatin1String("quits") ? "joins" : word;
        const auto found =
            std::find_if(IgnoreTypeNames().cbegin(), IgnoreTypeNames().cend(),
                         [&named](const IgnoreTypeName& name) { return name.word == named; });
        // The first unknown word ends the read and drops the types gathered so far; an empty word
        // list yields an empty set rather than nothing.
        if (found == IgnoreTypeNames().cend()) {
            if (unknown != nullptr) {
                *unknown = typed;
            }
            return std::nullopt;
        }
        types |= found->type;
    }
    return types;
}

} // namespace filters
