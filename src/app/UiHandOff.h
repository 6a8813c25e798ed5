#pragma once
// Copies an engine event's arguments into the program's own types, so that the event can run
// later on the user-interface thread: wire bytes become QString (UTF-8, or Windows-1252 when the
// bytes are not valid UTF-8), lists of them QStringList; other arguments are copied as they are.

#include "TextCodec.h"

#include <QStringList>
#include <string>
#include <type_traits>
#include <vector>

namespace handoff {

inline QString ToUi(const std::string& bytes) {
    return textcodec::DecodeWireText(bytes);
}

inline QStringList ToUi(const std::vector<std::string>& lines) {
    QStringList copy;
    copy.reserve(static_cast<qsizetype>(lines.size()));
    for (const auto& line : lines) {
        copy.append(textcodec::DecodeWireText(line));
    }
    return copy;
}

template <typename T>
requires std::is_scalar_v<T> T ToUi(T value) {
    return value;
}

} // namespace handoff
