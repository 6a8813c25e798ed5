#pragma once
// RTF reader: turns RTF bytes into lines of formatted runs.

#include "DocumentBuilder.h"

#include <QByteArray>

#include <optional>

namespace richtext {

// Deepest group nesting the reader follows; deeper groups are skipped.
inline constexpr int kMaxGroupDepth = 256;

// Reads RTF as word processors write it. Damaged input yields what could be read, and work and
// memory stay proportional to the input's size. Nothing when the outermost group never closes:
// then the bytes are not RTF, only text that happens to begin like it.
std::optional<ParsedText> ParseRtf(const QByteArray& bytes);

} // namespace richtext
