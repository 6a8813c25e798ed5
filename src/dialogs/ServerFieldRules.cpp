/*
 * Checks and normalises the text of the server, port, channel, description, nickname and password
 * fields. Each check trims control characters with TrimControls and returns a FieldCheck that
 * holds the normalised text and a message, where an empty message means the text passed. The port
 * helpers treat a leading kTlsPortMark as a TLS flag that comes before the number.
 */
#include "ServerFieldRules.h"

#include "IdIRC.h"
#include "TextCodec.h"

#include <algorithm>

namespace {

const QString kHostExample = QStringLiteral("\nE.g. irc.somedomain.com");
const QString kChannelExample = QStringLiteral("\nE.g. #somechannelname");

FieldCheck Pass(const QString& text) {
    return {text, QString()};
}
FieldCheck Fail(const QString& text, const QString& message) {
    return {text, message};
}

} // namespace

using textcodec::TrimControls;

FieldCheck CheckHost(const QString& text) {
    QString host = TrimControls(text);
    // Only ASCII capitals are lowered; for example, "IRC.Example.NET" becomes "irc.example.net".
    for (QChar& ch : host) {
        if (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z'))
            ch = QChar(ch.unicode() + ('a' - 'A'));
    }
    const QString invalid = QStringLiteral("You must enter a valid Server Host Name");
    if (host.isEmpty())
        return Fail(host, invalid + '!' + kHostExample);
    if (host.contains(QLatin1Char(' ')))
        return Fail(host, invalid + " (NO Spaces!)" + kHostExample);
    if (!host.contains(QLatin1Char('.')))
        return Fail(host, invalid + '!' + kHostExample);
    // For example, "a.bcd" (5 characters) fails as too short and "a.bcde" passes; names of 129 or
    // more characters fail, so the longest accepted name has 128.
    if (host.size() <= 5)
        return Fail(host, invalid + " (Too Short!)" + kHostExample);
    if (host.size() >= 129)
        return Fail(host, invalid + " (Too Long!)" + kHostExample);
    return Pass(host);
}

FieldCheck CheckPort(const QString& text, PortWording wording) {
    QString port = TrimControls(text);
    // An empty field means the default port, which passes the range check below.
    if (port.isEmpty())
        port = QString::number(kDefaultIrcPort);
    // A "+" before the number marks a port that speaks TLS.
    const QStringView digits = QStringView(port).mid(port.startsWith(kTlsPortMark) ? 1 : 0);
    bool isNumber = false;
    const qlonglong value = digits.toLongLong(&isNumber, 10);
    const bool digitsOnly =
        !digits.isEmpty() && std::all_of(digits.cbegin(), digits.cend(), [](QChar ch) {
            return ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
        });
    // Signs, blanks or other characters in the digits give 0, which fails the range check; for
    // example, "+-5" and "12a" both fail.
    const qlonglong number = isNumber && digitsOnly ? value : 0;
    if (number < 1024 || number > 65535) {
        const QString what = wording == PortWording::ConnectDialog ? QStringLiteral("TCP/IP Port")
                                                                   : QStringLiteral("Port");
        return Fail(port, "You must enter a valid Server " + what + " Number (1024-65536)\nE.g. " +
                              QString::number(kDefaultIrcPort) + " (Default)");
    }
    return Pass(port);
}

bool IsTlsPort(const QString& port) {
    // The mark is looked for after trimming, so control characters around it do not hide it.
    return TrimControls(port).startsWith(kTlsPortMark);
}

QString PortNumberText(const QString& port) {
    const QString trimmed = TrimControls(port);
    return trimmed.startsWith(kTlsPortMark) ? trimmed.mid(1) : trimmed;
}

FieldCheck CheckChannel(const QString& text) {
    const QString channel = TrimControls(text);
    // A blank channel passes, since this field may be left empty.
    if (channel.isEmpty())
        return Pass(channel);
    const QString invalid = QStringLiteral("You must enter a valid Channel Name");
    if (channel.contains(QLatin1Char(' ')))
        return Fail(channel, invalid + " (NO Spaces!)" + kChannelExample);
    if (!channel.startsWith(QLatin1Char('#')))
        return Fail(channel, invalid + " (Must start with '#')" + kChannelExample);
    // Only "#" alone reaches this test, since an empty name passed above and every other name
    // starts with '#'.
    if (channel.size() < 2)
        return Fail(channel, invalid + " (Too Short!)" + kChannelExample);
    if (channel.size() > 128)
        return Fail(channel, invalid + " (Too Long!)" + kChannelExample);
    return Pass(channel);
}

FieldCheck CheckDescription(const QString& text) {
    const QString description = TrimControls(text);
    // An empty description passes, while one or two characters fail.
    if (!description.isEmpty() && description.size() < 3)
        return Fail(description, QStringLiteral("You must enter a valid Description (Too Short! "
                                                "Min 3 chars)\nE.g. Good chat room about fish."));
    return Pass(description);
}

FieldCheck CheckNickname(const QString& text) {
    const QString nickname = TrimControls(text);
    // An empty nickname gets the same message as one containing spaces.
    if (nickname.isEmpty() || nickname.contains(QLatin1Char(' ')))
        return Fail(nickname, QStringLiteral("You must enter a valid Chat Username/Nickname (NO "
                                             "Spaces!)\nE.g. Myusername"));
    if (nickname.size() > 28)
        return Fail(nickname, QStringLiteral("You must enter a valid Username/Nickname (Too Long, "
                                             "Max 28 Chars!)\nE.g. Myusername"));
    return Pass(nickname);
}

FieldCheck CheckPassword(const QString& text) {
    const QString password = TrimControls(text);
    // Unlike the other fields, an empty password passes.
    if (password.contains(QLatin1Char(' ')))
        return Fail(password,
                    QStringLiteral("Enter a valid Password (NO Spaces!)\nE.g. Zebrafish47"));
    return Pass(password);
}
