#pragma once
// irc:// and ircs:// links handed to the program by the desktop: irc://host[:port][/#channel];
// ircs:// is the same over TLS.

#include <QString>
#include <QtGlobal>
#include <optional>

namespace platform {

struct IrcLink {
    QString host;
    quint16 port = 0;
    QString channel;  // with its leading '#'; empty when the link names no room
    bool tls = false; // an ircs:// link
    bool operator==(const IrcLink&) const = default;
};

// The server and room a link names, or nothing when it is not a usable irc:// or ircs:// link.
// A room given without '#' gets one; "%23room" is the escaped form of "#room". Without a port,
// irc:// means 6667 and ircs:// 6697.
std::optional<IrcLink> ParseIrcLink(const QString& text);

// What the user is told about a text that is no usable link.
QString NotAnIrcLinkMessage(const QString& text);

} // namespace platform
