#pragma once
// Web and irc addresses in the text of a line: http://, https://, irc://, ircs:// and www.
// addresses.

#include <QList>
#include <QString>
#include <QStringView>
#include <QUrl>

namespace richtext {

// `length` characters of a line from `start` on that make one address.
struct LinkSpan {
    qsizetype start = 0;
    qsizetype length = 0;
    bool operator==(const LinkSpan&) const = default;
};

// The addresses in `text`, in order. An address begins at the start of the text or after a
// character that is no letter or digit, and runs to the next blank or angle bracket or quote;
// the punctuation that ends a sentence after it, and a closing bracket whose opening one is
// not inside it, are not part of it.
QList<LinkSpan> FindLinks(QStringView text);

// What opening `address` opens: a www. address is a web page.
QUrl LinkUrl(const QString& address);

} // namespace richtext
