/*
 * Reads a line typed in an input box against one table of commands, each described by its syntax
 * string, and gives the help lines built from that same table. Read picks the command by its first
 * word with FindEntry, turns the entry's syntax into a list of places with PlacesOf, and then
 * fills one parameter per place from the line, left to right. Room places are tested with
 * IsRoomName, which uses the server's advertised rules when they are given. None of it keeps state
 * beyond the table, which is built once and never changed.
 */
#include "TypedCommands.h"

#include "IdIRC.h"

namespace {

// One parameter of a syntax string.
struct Place {
    bool optional = false; // "(<word>)"
    bool room = false;     // "<#word>": only a room name fits
    bool rest = false;     // "<words...>": the rest of the line
};

// Turns a syntax string into its places, in order. For example, "KICK (<#room>) <nickname>
// (<reason...>)" gives an optional room place, then a required one, then an optional rest-of-line
// place.
std::vector<Place> PlacesOf(const QString& syntax) {
    std::vector<Place> places;
    const QStringList words = syntax.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Starts at 1 because word 0 is the command's own name.
    for (qsizetype i = 1; i < words.size(); ++i) {
        QString word = words[i];
        Place place;
        place.optional = word.startsWith(QLatin1Char('('));
        // The brackets are stripped before the "#" and "..." tests, since "(<#room>)" would
        // otherwise begin with "(" and not "#".
        word.remove(QLatin1Char('(')).remove(QLatin1Char(')'));
        word.remove(QLatin1Char('<')).remove(QLatin1Char('>'));
        place.room = word.startsWith(QLatin1Char('#'));
        place.rest = word.endsWith(QStringLiteral("..."));
        places.push_back(place);
    }
    return places;
}

// Only space and tab separate words; other whitespace stays inside a word.
bool IsBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

qsizetype SkipBlanks(const QString& text, qsizetype at) {
    while (at < text.size() && IsBlank(text[at]))
        ++at;
    return at;
}

// Returns the index of the first blank at or after `at`, or the text's size when there is none.
qsizetype WordEnd(const QString& text, qsizetype at) {
    while (at < text.size() && !IsBlank(text[at]))
        ++at;
    return at;
}

QString WithoutTrailingBlanks(QString text) {
    while (!text.isEmpty() && IsBlank(text.back()))
        text.chop(1);
    return text;
}

} // namespace

// A function-local static, so the table is built on the first call and the pointers FindEntry
// hands out stay valid for the rest of the run.
const std::vector<TTypedCommands::Entry>& TTypedCommands::Table() {
    static const std::vector<Entry> table{
        {TypedCommand::Join, "JOIN <#room> (<key>)", "Joins a room, with its key if it has one"},
        {TypedCommand::Part, "PART (<#room>) (<reason...>)", "Leaves this room or the one named"},
        {TypedCommand::Msg, "MSG <nickname> <text...>", "Sends a private message"},
        {TypedCommand::Query, "QUERY <nickname>", "Opens a private chat"},
        {TypedCommand::Me, "ME <text...>", "Sends an action"},
        {TypedCommand::Notice, "NOTICE <target> <text...>", "Sends a notice"},
        {TypedCommand::Nick, "NICK <nickname>", "Changes your nickname"},
        {TypedCommand::Topic, "TOPIC (<#room>) (<text...>)",
         "Shows or sets the topic of this room or the one named"},
        {TypedCommand::Away, "AWAY (<message...>)", "Sets you as away"},
        {TypedCommand::Back, "BACK", "Sets you as not away"},
        {TypedCommand::Whois, "WHOIS <nickname>", "Asks who someone is"},
        {TypedCommand::Who, "WHO (<mask>)", "Lists the people of this room or of a mask"},
        {TypedCommand::List, "LIST (<mask>)", "Opens the rooms list, searched for a mask"},
        {TypedCommand::Invite, "INVITE <nickname> (<#room>)", "Invites someone to a room"},
        {TypedCommand::Kick, "KICK (<#room>) <nickname> (<reason...>)",
         "Removes someone from this room or the one named"},
        {TypedCommand::Mode, "MODE (<#room>) (<modes...>)",
         "Shows or changes the modes of a room, or your own"},
        {TypedCommand::Ctcp, "CTCP <nickname> <word>", "Sends a CTCP request such as VERSION"},
        {TypedCommand::Quote, "QUOTE <line...>", "Sends a line to the server as it is"},
        {TypedCommand::Raw, "RAW <line...>", "Sends a line to the server as it is"},
        {TypedCommand::Ignore, "IGNORE (<mask>) (<types...>)",
         "Ignores a nickname or nick!user@host mask (types: all, messages, notices, private, "
         "ctcp, invites, joins); alone, lists the ignored"},
        {TypedCommand::Unignore, "UNIGNORE <mask>", "Takes a nickname or mask off the ignore list"},
        {TypedCommand::Clear, "CLEAR", "Clears this pane"},
        {TypedCommand::Close, "CLOSE", "Closes this tab"},
        {TypedCommand::Quit, "QUIT (<reason...>)", "Disconnects from the server"},
        {TypedCommand::Help, "HELP (<command>)", "Lists the commands or shows one's usage"},
    };
    return table;
}

namespace {

// A linear scan comparing the first word of each syntax, ignoring letter case, so "join" and
// "JOIN" find the same entry; gives null for a name not in the table.
const TTypedCommands::Entry* FindEntry(const QString& name) {
    for (const TTypedCommands::Entry& entry : TTypedCommands::Table()) {
        const QString entryName = entry.syntax.section(QLatin1Char(' '), 0, 0);
        if (entryName.compare(name, Qt::CaseInsensitive) == 0)
            return &entry;
    }
    return nullptr;
}

} // namespace

// Without rules, or with rules whose CHANTYPES value is not set, only the word's first character
// is tested, by the engine's own test.
bool TTypedCommands::IsRoomName(const QString& word, const TServerFeatures* rules) {
    if (rules != nullptr && rules->Value(QStringLiteral("CHANTYPES"))) {
        return rules->IsRoomName(word);
    }
    return TIdIRC::IsChannelName(word.left(1).toStdString()); // what the engine will join
}

namespace {

QString HelpLineOf(const TTypedCommands::Entry& entry) {
    return QLatin1Char('/') + entry.syntax + QStringLiteral(" - ") + entry.description;
}

} // namespace

QString TTypedCommands::HelpLine(const QString& name) {
    // Only one leading "/" is dropped, so "/join" and "join" both find JOIN.
    const Entry* entry = FindEntry(name.startsWith(QLatin1Char('/')) ? name.mid(1) : name);
    return entry ? HelpLineOf(*entry) : QString();
}

QStringList TTypedCommands::HelpLines() {
    QStringList lines;
    for (const Entry& entry : Table())
        lines << HelpLineOf(entry);
    return lines;
}

// Each early return leaves the fields set so far, so a caller reads `kind` first and then the
// fields that kind fills.
TTypedCommands::Reading TTypedCommands::Read(const QString& line, const TServerFeatures* rules) {
    Reading reading;
    reading.text = line;
    if (!line.startsWith(QLatin1Char('/')))
        return reading;
    // "//hi" becomes the text "/hi": the doubled slash is how a user says a line that starts with
    // "/".
    if (line.startsWith(QStringLiteral("//"))) {
        reading.text = line.mid(1);
        return reading;
    }
    const qsizetype nameEnd = WordEnd(line, 1);
    const QString name = line.mid(1, nameEnd - 1);
    if (name.isEmpty()) // a "/" on its own or before a blank is text
        return reading;
    const Entry* entry = FindEntry(name);
    // An unknown name still counts as a command, and its trailing blanks are dropped: "/foo bar  "
    // gives kind Unknown with text "foo bar".
    if (entry == nullptr) {
        reading.kind = Reading::Kind::Unknown;
        reading.text = WithoutTrailingBlanks(line.mid(1));
        return reading;
    }
    reading.command = entry->command;
    reading.usage = QLatin1Char('/') + entry->syntax;
    // WrongUse is set before any place is read, so every early return below reports a misfit with
    // the usage already filled in.
    reading.kind = Reading::Kind::WrongUse;
    qsizetype at = SkipBlanks(line, nameEnd);
    for (const Place& place : PlacesOf(entry->syntax)) {
        // A rest place takes everything to the end of the line, blanks included; any other place
        // takes a single word.
        const qsizetype end = place.rest ? line.size() : WordEnd(line, at);
        const QString word = WithoutTrailingBlanks(line.mid(at, end - at));
        const bool fits = !word.isEmpty() && (!place.room || IsRoomName(word, rules));
        if (!fits) {
            // An optional place that does not fit gets an empty parameter, and `at` stays where it
            // was, so the same word is tried for the next place. For example, "/kick bob" with
            // "bob" not a room name gives the parameters "", "bob" and "".
            if (!place.optional)
                return reading;
            reading.parameters << QString();
            continue;
        }
        reading.parameters << word;
        // Moves past the blanks after the word, so trailing blanks never count as an extra word
        // below.
        at = SkipBlanks(line, end);
    }
    // For example, "/nick a b" leaves `at` on "b" after the one place is filled, so it stays
    // WrongUse.
    if (at < line.size()) // more than the syntax takes
        return reading;
    reading.kind = Reading::Kind::Command;
    return reading;
}
