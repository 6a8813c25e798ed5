#pragma once
// What "/ignore [nick or mask] [types]" and "/unignore <nick or mask>" typed in an input box do
// to the ignore list, and the lines that answer the user. /ignore alone lists the masks; a mask
// typed without types ignores everything from it; typed again, it takes the new types.

#include "IgnoreList.h"

#include <QStringList>

namespace filters {

// Changes `list` as the arguments (the text after the command) say and gives the answer lines.
QStringList RunIgnoreCommand(TIgnoreList& list, const QString& arguments);
QStringList RunUnignoreCommand(TIgnoreList& list, const QString& arguments);

} // namespace filters
