/*
 * Holds the tokens of a server's 005 replies and derives from them the rules for names, rooms and
 * modes. ReadIsupport stores or removes each token through Store and Remove, which cap the token
 * count and total characters, and gathers the rule bits of the tokens that changed through RuleOf.
 * Apply then recomputes just those rules from the stored values, falling back to built-in ones.
 * revision_ counts changes to the tokens and rulesRevision_ changes to the derived rules. The
 * queries below read only the derived fields, so they follow the latest Apply.
 */
#include "ServerFeatures.h"

#include <QByteArray>
#include <QStringList>
#include <algorithm>
#include <cctype>
#include <tuple>

namespace {

// What holds until the server says otherwise: the rules the program has always had.
const QString kFallbackRoomTypes = QStringLiteral("#&");
// Letters and signs pair by position: q with ~, a with &, o with @, h with %, v with +.
const QString kFallbackModes = QStringLiteral("qaohv");
const QString kFallbackSigns = QStringLiteral("~&@%+");
// Old servers gave operator, half-operator and voice by upper-case letters too.
const QString kLegacyModes = QStringLiteral("OHV");
// Paired by position as well: O with @, H with %, V with +.
const QString kLegacySigns = QStringLiteral("@%+");
// Where the server names no channel modes: the usual lists, key and limit.
const QStringList kFallbackChannelModes = {QStringLiteral("beI"), QStringLiteral("k"),
                                           QStringLiteral("l")};
// The signs that may begin a room's name: a letter among them would make people's names rooms.
const QString kRoomSigns = QStringLiteral("#&+!");

// "\xHH" stands for the byte HH; a backslash not followed by two hex digits stays as it is.
QString Unescaped(const QString& value) {
    // No escape at all: the value is returned as given.
    if (!value.contains(QLatin1String("\\x"))) {
        return value;
    }
    // Escapes are undone on UTF-8 bytes, so several escaped bytes can form one multi-byte
    // character.
    const QByteArray bytes = value.toUtf8();
    QByteArray out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // The i + 3 bound makes sure both hex digits exist. For "a\x20b", i = 1 finds '2' and '0',
        // appends the byte 0x20 and moves i to 4, so the loop resumes at 'b' and gives "a b".
        if (bytes[i] == '\\' && i + 3 < bytes.size() && bytes[i + 1] == 'x' &&
            std::isxdigit(static_cast<unsigned char>(bytes[i + 2])) &&
            std::isxdigit(static_cast<unsigned char>(bytes[i + 3]))) {
            // An escape may yield a control byte such as \x0A; Store then refuses the whole value.
            out.append(char(bytes.mid(i + 2, 2).toInt(nullptr, 16)));
            i += 3;
            continue;
        }
        out.append(bytes[i]);
    }
    return QString::fromUtf8(out);
}

bool HoldsControl(const QString& text) {
    // C0 control characters and DEL.
    return std::any_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
}

// The characters of `text` that `allowed` holds, each once, in their order.
QString OnlyOf(const QString& text, const QString& allowed) {
    QString kept;
    for (const QChar c : text) {
        // For example, OnlyOf("##&a", "#&+!") gives "#&".
        if (allowed.contains(c) && !kept.contains(c)) {
            kept += c;
        }
    }
    return kept;
}

bool IsAsciiLetter(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

// A sign of a room's users: a printable character that is no letter, digit or blank.
bool IsStatusSign(QChar c) {
    // Only ASCII 0x21 to 0x7E counts, so a sign never contains a blank or a non-ASCII character.
    return c.unicode() > 0x20 && c.unicode() < 0x7F && !IsAsciiLetter(c) && !c.isDigit();
}

QChar FoldChar(QChar c, CaseMapping mapping) {
    const char16_t u = c.unicode();
    // A to Z are lowered under every mapping.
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
    // Every rule bit with no tokens stored: each rule takes its fallback.
    Apply(~0u);
}

void TServerFeatures::Clear() {
    tokens_.clear();
    characters_ = 0;
    // Bumped even when nothing was stored, so readers always see a reset.
    ++revision_;
    Apply(~0u);
}

unsigned TServerFeatures::RuleOf(const QString& token) {
    static const QHash<QString, unsigned> rules = {
        {QStringLiteral("CASEMAPPING"), CaseMappingRule},
        {QStringLiteral("CHANTYPES"), RoomTypesRule},
        {QStringLiteral("CHANNELLEN"), RoomNameLimitRule},
        // The status message signs are those of PREFIX: a change of PREFIX reads them again.
        {QStringLiteral("PREFIX"), PrefixRule | StatusMessageRule},
        {QStringLiteral("STATUSMSG"), StatusMessageRule},
        {QStringLiteral("CHANMODES"), ChannelModesRule},
    };
    // A token with no rule gives 0: it is stored, but nothing is reapplied.
    return rules.value(token, 0);
}

bool TServerFeatures::ReadIsupport(const QString& line) {
    const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // The numeric must be the first word, so the caller strips any source prefix first; other
    // lines return false and change nothing.
    if (words.size() < 2 || words[0] != QLatin1String("005")) {
        return false;
    }
    bool changed = false;
    unsigned rules = 0;
    // The first parameter is our own nickname; the text after ":" says what the tokens are.
    for (qsizetype i = 2; i < words.size() && !words[i].startsWith(QLatin1Char(':')); ++i) {
        const QString& token = words[i];
        const bool removal = token.startsWith(QLatin1Char('-'));
        // "-NAME" removes a token. "NAME" with no "=" stores an empty value, just as "NAME=" does.
        const qsizetype equals = removal ? -1 : token.indexOf(QLatin1Char('='));
        // Names are kept in upper case, and Value upper-cases its key too, so lookups ignore case.
        const QString name = (removal ? token.mid(1) : token.left(equals)).toUpper();
        if (name.isEmpty() || HoldsControl(name)) {
            continue;
        }
        const bool tokenChanged =
            removal ? Remove(name)
                    : Store(name, equals < 0 ? QString() : Unescaped(token.mid(equals + 1)));
        // Rules come only from tokens that really changed, so a repeated token does not reapply
        // anything.
        if (tokenChanged) {
            changed = true;
            rules |= RuleOf(name);
        }
    }
    if (changed) {
        // One revision step per line, however many tokens changed.
        ++revision_;
    }
    if (rules != 0) {
        Apply(rules);
    }
    // True whenever the line was a 005, even if nothing changed.
    return true;
}

bool TServerFeatures::Store(const QString& name, const QString& value) {
    // A value with a control character is refused, and any old value stays.
    if (HoldsControl(value)) {
        return false;
    }
    const auto found = tokens_.constFind(name);
    // The characters the existing entry already counts for, name plus value.
    const qsizetype before = found == tokens_.cend() ? 0 : name.size() + found->size();
    if (found != tokens_.cend() && *found == value) {
        return false;
    }
    // At the token cap only new names are refused; existing ones may still be replaced.
    if (found == tokens_.cend() && tokens_.size() >= kMostTokens) {
        return false;
    }
    // With characters_ at 100, replacing NICKLEN=9 (8 counted) by NICKLEN=30 gives 100 - 8 + 7 + 2
    // = 101.
    const qsizetype characters = characters_ - before + name.size() + value.size();
    if (characters > kMostCharacters) {
        return false;
    }
    tokens_.insert(name, value);
    characters_ = characters;
    return true;
}

bool TServerFeatures::Remove(const QString& name) {
    const auto found = tokens_.constFind(name);
    if (found == tokens_.cend()) {
        return false;
    }
    // Keeps characters_ equal to the sum of all stored names and values.
    characters_ -= name.size() + found->size();
    tokens_.erase(found);
    return true;
}

// Each rule is read from its token alone; a value the program cannot read (or a token the server
// has not named) leaves the rule as it is before the server says anything.
void TServerFeatures::Apply(unsigned rules) {
    const auto value = [this](const char* token) { return Value(QLatin1String(token)); };
    const auto now = [this] {
        return std::tuple(mapping_, roomTypes_, roomNameLimit_, statusMessageSigns_, modes_, signs_,
                          listModes_, keyModes_, setParamModes_, legacyModes_);
    };
    // Snapshot of the derived fields, compared at the end to decide on rulesRevision_.
    const auto before = now();
    if (rules & CaseMappingRule) {
        // An absent or unknown mapping name falls back to plain ASCII folding.
        const QString name = value("CASEMAPPING").value_or(QString()).toLower();
        mapping_ = name == QLatin1String("rfc1459")          ? CaseMapping::Rfc1459
                   : name == QLatin1String("strict-rfc1459") ? CaseMapping::StrictRfc1459
                                                             : CaseMapping::Ascii;
    }
    if (rules & RoomTypesRule) {
        // A server without any room would leave nothing to show: an empty list is not taken.
        const QString types = OnlyOf(value("CHANTYPES").value_or(QString()), kRoomSigns);
        roomTypes_ = types.isEmpty() ? kFallbackRoomTypes : types;
    }
    if (rules & RoomNameLimitRule) {
        bool number = false;
        // CHANNELLEN=64 gives 64 unless kMostRoomNameBytes is smaller; a zero, negative,
        // non-numeric or absent value gives kMostRoomNameBytes.
        const qsizetype limit = value("CHANNELLEN").value_or(QString()).toLongLong(&number);
        roomNameLimit_ =
            number && limit > 0 ? std::min(limit, kMostRoomNameBytes) : kMostRoomNameBytes;
    }
    if (rules & PrefixRule) {
        // "(qaohv)~&@%+": letters and signs in step, highest first. "PREFIX=" names none.
        const std::optional<QString> prefix = value("PREFIX");
        // Reset first, so a PREFIX that does not parse leaves the fallback and legacy pairs in
        // place.
        modes_ = kFallbackModes;
        signs_ = kFallbackSigns;
        legacyModes_ = kLegacyModes;
        legacySigns_ = kLegacySigns;
        // close > 0 also rejects a ")" in first place.
        const qsizetype close = prefix ? prefix->indexOf(QLatin1Char(')')) : -1;
        // For "(ov)@+" close is 3, modes is "ov" and signs is "@+".
        const QString modes = close > 0 ? prefix->mid(1, close - 1) : QString();
        const QString signs = close > 0 ? prefix->mid(close + 1) : QString();
        // PREFIX with an empty value, or with no "=", means the server has no user modes, legacy
        // ones included.
        if (prefix && prefix->isEmpty()) {
            modes_.clear();
            signs_.clear();
            legacyModes_.clear();
            legacySigns_.clear();
        } else if (prefix && prefix->startsWith(QLatin1Char('(')) && close > 0 &&
                   modes.size() == signs.size() &&
                   std::all_of(modes.cbegin(), modes.cend(), IsAsciiLetter) &&
                   std::all_of(signs.cbegin(), signs.cend(), IsStatusSign)) {
            // A valid PREFIX replaces the fallback and drops the legacy letters.
            modes_ = modes;
            signs_ = signs;
            legacyModes_.clear();
            legacySigns_.clear();
        }
    }
    if (rules & StatusMessageRule) {
        // Only signs of the room's users: a room sign here would read a room as someone's.
        statusMessageSigns_ = OnlyOf(value("STATUSMSG").value_or(QString()), signs_);
    }
    if (rules & ChannelModesRule) {
        // An absent token splits into one empty part and takes the fallback, as does "beI,k"; with
        // "b,k,l,imnt" the fourth part is ignored.
        const QStringList kinds = value("CHANMODES").value_or(QString()).split(QLatin1Char(','));
        const QStringList& use = kinds.size() >= 3 ? kinds : kFallbackChannelModes;
        listModes_ = use[0];
        keyModes_ = use[1];
        setParamModes_ = use[2];
    }
    if (now() != before) {
        // Only a real change of a derived rule counts, not a token whose rule came out the same.
        ++rulesRevision_;
    }
}
std::optional<QString> TServerFeatures::Value(const QString& token) const {
    const auto found = tokens_.constFind(token.toUpper());
    if (found == tokens_.cend()) {
        return std::nullopt;
    }
    // A token stored with an empty value yields an empty string, not nullopt.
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
    // Folding works character by character and keeps the length, so differing lengths never match.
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
            // Orders by folded UTF-16 code units: "Abc" before "abd"; under rfc1459 "[a" equals
            // "{a".
            return x < y ? -1 : 1;
        }
    }
    // On a common prefix, the shorter name comes first.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool TServerFeatures::IsRoomName(QStringView name) const {
    // Only the first character is checked.
    return !name.isEmpty() && roomTypes_.contains(name.front());
}

std::optional<TServerFeatures::StatusTarget>
TServerFeatures::ReadStatusTarget(QStringView target) const {
    qsizetype signs = 0;
    while (signs < target.size() && statusMessageSigns_.contains(target[signs])) {
        ++signs;
    }
    // With statusMessageSigns_ "@+", "@+#chan" gives signs "@+" and room "#chan"; "#chan" and a
    // bare "@" give nullopt.
    if (signs == 0 || !IsRoomName(target.mid(signs))) {
        return std::nullopt;
    }
    return StatusTarget{target.left(signs).toString(), target.mid(signs).toString()};
}

std::optional<QChar> TServerFeatures::SignOfMode(QChar mode) const {
    // The current pairs come first, then the legacy ones, so under the fallbacks both 'o' and 'O'
    // give '@'.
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
    // A lower rank is a higher status; an unknown sign ranks after every known one. With "~&@%+",
    // '@' is 2 and 'x' is 5.
    return rank < 0 ? signs_.size() : rank;
}

QString TServerFeatures::LeadingSigns(QStringView entry) const {
    qsizetype count = 0;
    // Takes every leading sign, so "@+nick" gives "@+".
    while (count < entry.size() && signs_.contains(entry[count])) {
        ++count;
    }
    return entry.left(count).toString();
}

QString TServerFeatures::WithoutSigns(QStringView entry) const {
    return entry.mid(LeadingSigns(entry).size()).toString();
}

bool TServerFeatures::TakesParameter(QChar mode, bool adding) const {
    // Prefix, list and key modes take a parameter both ways; set-parameter modes take one only
    // when set. Under the fallbacks +l takes one, -l does not, and k takes one both ways.
    return SignOfMode(mode).has_value() || listModes_.contains(mode) || keyModes_.contains(mode) ||
           (adding && setParamModes_.contains(mode));
}
