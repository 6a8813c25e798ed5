#pragma once
// Copies an engine event's arguments into the program's own types, so that the event can run
// later on the user-interface thread: wire bytes become QString (UTF-8, or Windows-1252 when the
// bytes are not valid UTF-8), lists of them QStringList; other arguments are copied as they are.

#include "TextCodec.h"

#include <QStringList>
#include <cstddef>
#include <string>
#include <type_traits>
#include <utility>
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

// A room name or nickname as it arrived: its text, and whether its bytes were read as
// Windows-1252 (not UTF-8), which the window notes so that the name goes back in those bytes.
struct WireName {
    QString text;
    bool windows1252 = false;
};

inline WireName ToUiName(const std::string& bytes) {
    WireName name;
    name.text = textcodec::DecodeWireText(bytes, &name.windows1252);
    return name;
}

// The positions of an event's arguments that are names, counted from 0.
template <std::size_t... Positions> struct NamesAt {
    static constexpr bool Holds(std::size_t position) { return ((position == Positions) || ...); }
};

// An argument at a name's position keeps its WireName; the others convert as ToUi does.
template <bool IsName, typename T> auto ToUiAt(const T& value) {
    if constexpr (IsName) {
        return ToUiName(value);
    } else {
        return ToUi(value);
    }
}

} // namespace handoff
