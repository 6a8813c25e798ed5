#include "ServerFeatures.h"

#include <QByteArray>
#include <QStringList>
#include <algorithm>
#include <cctype>

namespace {

// What holds until the server says otherwise: the rules the program has always had.
const QString kFallbackRoomTypes = QStringLiteral("#&");
const QString kFallbackModes = QStringLiteral("qaohv");
const QString kFallbackSigns = QStringLiteral("~&@%+");
// Old servers gave operator, half-operator and voice by upper-case letters too.
const QString kLegacyModes = QStringLiteral("OHV");
const QString kLegacySigns = QStringLiteral("@%+");
// Where the server names no channel modes: the usual lists, key and limit.
const QStringList kFallbackChannelModes = {QStringLiteral("beI"), QStringLiteral("k"),
                                           QStringLiteral("l")};

// "\xHH" stands for the byte HH; a backslash not followed by two hex digits stays as it is.
QString Unescaped(const QString& value) {
    if (!value.contains(QLatin1String("\\x"))) {
        return value;
    }
    const QByteArray bytes = value.toUtf8();
    QByteArray out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\\' && i + 3 < bytes.size() && bytes[i + 1] == 'x' &&
            std::isxdigit(static_cast<unsigned char>(bytes[i + 2])) &&
            std::isxdigit(static_cast<unsigned char>(bytes[i + 3]))) {
            out.append(char(bytes.mid(i + 2, 2).toInt(nullptr, 16)));
            i += 3;
            continue;
        }
        out.append(bytes[i]);
    }
    return QString::fromUtf8(out);
}

QChar FoldChar(QChar c, CaseMapping mapping) {
    const char16_t u = c.unicode();
    if (u >= u'A' && u <= u'Z') {
        return QChar(u + (u'a' - u'A'));
    }
    if (mapping == CaseMapping::Ascii) {
        return c;
    }
    switch (u) {
    case u'[':
        return QChar(u'{');
    case u']':
        return QChar(u'}');
    case u'\\':
        return QChar(u'|');
    case u'~':
        return mapping == CaseMapping::Rfc1459 ? QChar(u'^') : c;
    default:
        return c;
    }
}

} // namespace

TServerFeatures::TServerFeatures() {
    Reset();
}

void TServerFeatures::Clear() {
    tokens_.clear();
    ++revision_;
    Reset();
}

void TServerFeatures::Reset() {
    mapping_ = CaseMapping::Ascii;
    roomTypes_ = kFallbackRoomTypes;
    statusMessageSigns_.clear();
    modes_ = kFallbackModes;
    signs_ = kFallbackSigns;
    legacyModes_ = kLegacyModes;
    legacySigns_ = kLegacySigns;
    listModes_ = kFallbackChannelModes[0];
    keyModes_ = kFallbackChannelModes[1];
    setParamModes_ = kFallbackChannelModes[2];
}

bool TServerFeatures::ReadIsupport(const QString& line) {
    const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() < 2 || words[0] != QLatin1String("005")) {
        return false;
    }
    bool changed = false;
    // The first parameter is our own nickname; the text after ":" says what the tokens are.
    for (qsizetype i = 2; i < words.size() && !words[i].startsWith(QLatin1Char(':')); ++i) {
        const QString& token = words[i];
        const bool removal = token.startsWith(QLatin1Char('-'));
        const QString name = (removal ? token.mid(1) : token.section(QLatin1Char('='), 0, 0));
        if (name.isEmpty()) {
            continue;
        }
        if (removal) {
            changed = tokens_.remove(name.toUpper()) > 0 || changed;
        } else {
            const qsizetype equals = token.indexOf(QLatin1Char('='));
            tokens_.insert(name.toUpper(),
                           equals < 0 ? QString() : Unescaped(token.mid(equals + 1)));
            changed = true;
        }
    }
    if (changed) {
        ++revision_;
        Reset();
        for (auto it = tokens_.cbegin(); it != tokens_.cend(); ++it) {
            Apply(it.key());
        }
    }
    return true;
}

// Reads one token into the rules; a value the program cannot read leaves the rule as it was.
void TServerFeatures::Apply(const QString& token) {
    const QString value = tokens_.value(token);
    if (token == QLatin1String("CASEMAPPING")) {
        const QString name = value.toLower();
        if (name == QLatin1String("rfc1459")) {
            mapping_ = CaseMapping::Rfc1459;
        } else if (name == QLatin1String("strict-rfc1459")) {
            mapping_ = CaseMapping::StrictRfc1459;
        }
    } else if (token == QLatin1String("CHANTYPES")) {
        // A server without any room would leave nothing to show: an empty list is not taken.
        if (!value.isEmpty()) {
            roomTypes_ = value;
        }
    } else if (token == QLatin1String("STATUSMSG")) {
        statusMessageSigns_ = value;
    } else if (token == QLatin1String("PREFIX")) {
        // "(qaohv)~&@%+": letters and signs in step, highest first. "PREFIX=" names none.
        const qsizetype close = value.indexOf(QLatin1Char(')'));
        if (value.isEmpty()) {
            modes_.clear();
            signs_.clear();
            legacyModes_.clear();
            legacySigns_.clear();
        } else if (value.startsWith(QLatin1Char('(')) && close > 0 &&
                   close - 1 == value.size() - close - 1) {
            modes_ = value.mid(1, close - 1);
            signs_ = value.mid(close + 1);
            legacyModes_.clear();
            legacySigns_.clear();
        }
    } else if (token == QLatin1String("CHANMODES")) {
        const QStringList kinds = value.split(QLatin1Char(','));
        if (kinds.size() >= 3) {
            listModes_ = kinds[0];
            keyModes_ = kinds[1];
            setParamModes_ = kinds[2];
        }
    }
}

std::optional<QString> TServerFeatures::Value(const QString& token) const {
    const auto found = tokens_.constFind(token.toUpper());
    if (found == tokens_.cend()) {
        return std::nullopt;
    }
    return *found;
}

QString TServerFeatures::Fold(QStringView name) const {
    QString folded = name.toString();
    for (QChar& c : folded) {
        c = FoldChar(c, mapping_);
    }
    return folded;
}

bool TServerFeatures::SameName(QStringView a, QStringView b) const {
    if (a.size() != b.size()) {
        return false;
    }
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (FoldChar(a[i], mapping_) != FoldChar(b[i], mapping_)) {
            return false;
        }
    }
    return true;
}

int TServerFeatures::CompareNames(QStringView a, QStringView b) const {
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t x = FoldChar(a[i], mapping_).unicode();
        const char16_t y = FoldChar(b[i], mapping_).unicode();
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool TServerFeatures::IsRoomName(QStringView name) const {
    return !name.isEmpty() && roomTypes_.contains(name.front());
}

std::optional<TServerFeatures::StatusTarget>
TServerFeatures::ReadStatusTarget(QStringView target) const {
    qsizetype signs = 0;
    while (signs < target.size() && statusMessageSigns_.contains(target[signs])) {
        ++signs;
    }
    if (signs == 0 || !IsRoomName(target.mid(signs))) {
        return std::nullopt;
    }
    return StatusTarget{target.left(signs).toString(), target.mid(signs).toString()};
}

std::optional<QChar> TServerFeatures::SignOfMode(QChar mode) const {
    if (const qsizetype at = modes_.indexOf(mode); at >= 0) {
        return signs_[at];
    }
    if (const qsizetype at = legacyModes_.indexOf(mode); at >= 0) {
        return legacySigns_[at];
    }
    return std::nullopt;
}

qsizetype TServerFeatures::RankOf(QChar sign) const {
    const qsizetype rank = signs_.indexOf(sign);
    return rank < 0 ? signs_.size() : rank;
}

QString TServerFeatures::LeadingSigns(QStringView entry) const {
    qsizetype count = 0;
    while (count < entry.size() && signs_.contains(entry[count])) {
        ++count;
    }
    return entry.left(count).toString();
}

QString TServerFeatures::WithoutSigns(QStringView entry) const {
    return entry.mid(LeadingSigns(entry).size()).toString();
}

bool TServerFeatures::TakesParameter(QChar mode, bool adding) const {
    return SignOfMode(mode).has_value() || listModes_.contains(mode) || keyModes_.contains(mode) ||
           (adding && setParamModes_.contains(mode));
}
