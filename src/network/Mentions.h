#pragma once
// Whether a line speaks to the user: it holds the user's nickname as a word of its own.

#include "ServerFeatures.h"

#include <QString>

namespace mentions {

// True when `nickname` stands in `text` as a word, letter case ignored (as the server compares
// names, once it has said how): the characters on either side of it (if any) cannot be part of
// a nickname, so "me:" and "@me" name "me" but "meet" does not. An empty nickname is never named.
bool Names(const QString& text, const QString& nickname, const TServerFeatures* rules = nullptr);

} // namespace mentions
