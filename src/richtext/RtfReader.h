#pragma once
// RTF reader: turns RTF bytes into lines of formatted runs.

#include "DocumentBuilder.h"

#include <QByteArray>

namespace richtext {

// Deepest group nesting the reader follows; deeper groups are skipped.
inline constexpr int kMaxGroupDepth = 256;

// Reads RTF as word processors write it. Never fails: damaged input, a file cut short included,
// yields what could be read, and work and memory stay proportional to the input's size.
ParsedText ParseRtf(const QByteArray& bytes);

} // namespace richtext
