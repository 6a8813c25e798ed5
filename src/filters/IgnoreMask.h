#pragma once
// Ignore masks: nick!user@host, where "*" stands for any run of characters and "?" for any one.

#include <QString>
#include <QStringView>
#include <optional>

namespace filters {

// The full form of what a user typed as a mask: a bare nickname means nick!*@*, "user@host"
// means *!user@host, "nick!user" means nick!user@*, and an empty part means "*". Nothing when
// the text cannot be a mask: empty, too long, holding a blank, a comma or a control character,
// or naming its host before its user.
std::optional<QString> NormalizedMask(const QString& typed);

// Whether `text` matches `pattern` as a whole; both compared exactly, so the caller folds them.
bool GlobMatches(QStringView pattern, QStringView text);

// Whether a pattern holds a wildcard.
bool HasWildcard(QStringView pattern);

} // namespace filters
