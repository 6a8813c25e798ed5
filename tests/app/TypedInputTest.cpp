// What the input boxes make of what is typed, without a window: the reading of a command line,
// the walk through the lines sent, and nickname completion.
#include "InputHistory.h"
#include "NicknameCompletion.h"
#include "QtPrinting.h"
#include "TypedCommands.h"

#include <gtest/gtest.h>

namespace {

using Kind = TTypedCommands::Reading::Kind;

// Table test of Read. Text rows check only the text, and Unknown rows the trimmed text. WrongUse
// rows check only the command, and Command rows also check the parameters. The command column of
// Text and Unknown rows is never compared. Optional parts take fixed slots holding "" when absent,
// for example "/join #a" gives {"#a", ""}.
TEST(TypedCommands, LinesAreReadByTheSyntaxOfTheirCommand) {
    const struct {
        QString line;
        Kind kind;
        TypedCommand command;
        QStringList parameters;
        QString text;
    } cases[] = {
        {"hello /there", Kind::Text, TypedCommand::Help, {}, "hello /there"},
        {"//join is a command", Kind::Text, TypedCommand::Help, {}, "/join is a command"},
        {"/ shrug", Kind::Text, TypedCommand::Help, {}, "/ shrug"},
        {"/join #a", Kind::Command, TypedCommand::Join, {"#a", ""}, ""},
        {"/JoIn  #a  key", Kind::Command, TypedCommand::Join, {"#a", "key"}, ""},
        {"/join a", Kind::WrongUse, TypedCommand::Join, {}, ""},
        {"/join", Kind::WrongUse, TypedCommand::Join, {}, ""},
        {"/join #a key more", Kind::WrongUse, TypedCommand::Join, {}, ""},
        // An optional room is taken only when the word names one.
        {"/part", Kind::Command, TypedCommand::Part, {"", ""}, ""},
        {"/part #a gone  for now", Kind::Command, TypedCommand::Part, {"#a", "gone  for now"}, ""},
        {"/part gone home", Kind::Command, TypedCommand::Part, {"", "gone home"}, ""},
        {"/msg bob  hi  there ", Kind::Command, TypedCommand::Msg, {"bob", "hi  there"}, ""},
        {"/msg bob", Kind::WrongUse, TypedCommand::Msg, {}, ""},
        {"/me waves", Kind::Command, TypedCommand::Me, {"waves"}, ""},
        {"/nick a b", Kind::WrongUse, TypedCommand::Nick, {}, ""},
        {"/back", Kind::Command, TypedCommand::Back, {}, ""},
        {"/invite bob &x", Kind::Command, TypedCommand::Invite, {"bob", "&x"}, ""},
        {"/mode #a +o bob", Kind::Command, TypedCommand::Mode, {"#a", "+o bob"}, ""},
        {"/mode -m", Kind::Command, TypedCommand::Mode, {"", "-m"}, ""},
        {"/topic #a all about a", Kind::Command, TypedCommand::Topic, {"#a", "all about a"}, ""},
        {"/topic all about it", Kind::Command, TypedCommand::Topic, {"", "all about it"}, ""},
        {"/kick #a bob bye", Kind::Command, TypedCommand::Kick, {"#a", "bob", "bye"}, ""},
        {"/kick bob", Kind::Command, TypedCommand::Kick, {"", "bob", ""}, ""},
        {"/kick #a", Kind::WrongUse, TypedCommand::Kick, {}, ""},
        {"/ctcp bob version", Kind::Command, TypedCommand::Ctcp, {"bob", "version"}, ""},
        {"/help join", Kind::Command, TypedCommand::Help, {"join"}, ""},
        {"/knock #a please ", Kind::Unknown, TypedCommand::Help, {}, "knock #a please"},
    };
    // SCOPED_TRACE puts the typed line in any failure message of this row.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        const TTypedCommands::Reading reading = TTypedCommands::Read(c.line);
        EXPECT_EQ(reading.kind, c.kind);
        // A line that is not a command, or names no known command, has only its text to compare.
        if (c.kind == Kind::Text || c.kind == Kind::Unknown) {
            EXPECT_EQ(reading.text, c.text);
            continue;
        }
        EXPECT_EQ(reading.command, c.command);
        // Wrong use yields a command but no parameters worth checking, so they are compared only
        // for a successful reading.
        if (c.kind == Kind::Command) {
            EXPECT_EQ(reading.parameters, c.parameters);
        }
    }
    // Wrong use carries the usage line: the name in capitals, with optional parts in parentheses.
    EXPECT_EQ(TTypedCommands::Read("/join").usage, "/JOIN <#room> (<key>)");
}

// The help has one line per table entry. The lookup ignores letter case and a leading slash, and
// an unknown name gives an empty line.
TEST(TypedCommands, HelpHasOneLinePerCommandAndFindsOneByName) {
    const QStringList lines = TTypedCommands::HelpLines();
    EXPECT_EQ(lines.size(), qsizetype(TTypedCommands::Table().size()));
    EXPECT_TRUE(lines.contains("/QUIT (<reason...>) - Disconnects from the server"));
    EXPECT_EQ(TTypedCommands::HelpLine("/Kick"), "/KICK (<#room>) <nickname> (<reason...>) - "
                                                 "Removes someone from this room or the one named");
    EXPECT_EQ(TTypedCommands::HelpLine("knock"), "");
}

// Older takes the text in the box so that Newer can give it back after the newest line. Rooms are
// matched in any letter case, and moving to another conversation resets the walk.
TEST(InputHistory, UpAndDownWalkEachConversationsLinesAndKeepTheHalfTypedOne) {
    TInputHistory history;
    history.Add("#a", "one");
    history.Add("#a", "two");
    history.Add("bob", "for bob");

    // Before any Older the walk is at the bottom, so Newer has nothing to give.
    EXPECT_EQ(history.Newer("#a"), std::nullopt);  // already at the bottom
    // "half" is kept aside, and the newest line of #a is returned.
    EXPECT_EQ(history.Older("#A", "half"), "two"); // letter case does not part rooms
    EXPECT_EQ(history.Older("#a", "two"), "one");
    EXPECT_EQ(history.Older("#a", "one"), std::nullopt);
    EXPECT_EQ(history.Newer("#a"), "two");
    // One step below the newest line returns the kept "half". One more step finds nothing.
    EXPECT_EQ(history.Newer("#a"), "half");
    EXPECT_EQ(history.Newer("#a"), std::nullopt);

    // Walking another conversation, then coming back, starts again from the bottom.
    EXPECT_EQ(history.Older("#a", ""), "two");
    // Walking bob's list ends the walk in #a, so the next Older there starts again from "two" and
    // keeps "typed".
    EXPECT_EQ(history.Older("bob", ""), "for bob");
    EXPECT_EQ(history.Older("#a", "typed"), "two");
    EXPECT_EQ(history.Newer("#a"), "typed");

    // 150 lines are added and only the last 100 remain: 0 to 49 are dropped, so the oldest reached
    // is "50".
    for (int i = 0; i < 150; ++i)
        history.Add("#b", QString::number(i));
    std::optional<QString> line, oldest;
    // Older is called until it returns nothing, which leaves the oldest line kept in oldest.
    while ((line = history.Older("#b", "")))
        oldest = line;
    EXPECT_EQ(oldest, "50"); // the last 100 are kept
}

// Completion matches the word before the cursor against the user list, ignoring rank signs and
// letter case. It cycles through the matches on repeated calls and puts noted speakers first.
TEST(NicknameCompletion, CompletesFromTheUserListSpeakersFirstAndCycles) {
    TNicknameCompletion completion;
    const QStringList users{"@Bob", "+bea", "~boris", "carol", "alice"};
    const auto complete = [&](const QString& text, int cursor) {
        const auto result = completion.Complete("#a", text, cursor, users);
        // No completion is mapped to ("-", -1), so every case compares the same pair type.
        return result ? std::pair{result->text, result->cursor} : std::pair{QString("-"), -1};
    };

    // At the start of the line ": " follows; signs and letter case do not matter.
    EXPECT_EQ(complete("CA", 2), std::pair(QString("carol: "), 7));
    // Cursor 5 sits after "al" in "hi al and". "al" becomes "alice", and the cursor moves to 3 + 5
    // = 8, before " and".
    EXPECT_EQ(complete("hi al and", 5), std::pair(QString("hi alice and"), 8));
    EXPECT_EQ(complete("zed", 3), std::pair(QString("-"), -1));
    // A cursor right after a space leaves an empty word, which completes to nothing.
    EXPECT_EQ(complete("hi ", 3), std::pair(QString("-"), -1));

    // Alphabetical, then cycling round; those who spoke lately come first.
    EXPECT_EQ(complete("b", 1).first, "bea: ");
    EXPECT_EQ(complete("bea: ", 5).first, "Bob: ");
    EXPECT_EQ(complete("Bob: ", 5).first, "boris: ");
    EXPECT_EQ(complete("boris: ", 7).first, "bea: ");
    // The latest speaker comes first: BOB was noted after boris, so Bob leads. The room and name
    // are matched in any case, and "gone" is skipped because it is not in the list.
    completion.NoteSpeaker("#A", "boris");
    completion.NoteSpeaker("#a", "BOB");
    completion.NoteSpeaker("#a", "gone"); // no longer in the room
    EXPECT_EQ(complete("ok b", 4).first, "ok Bob");
    EXPECT_EQ(complete("ok Bob", 6).first, "ok boris");
    EXPECT_EQ(complete("ok boris", 8).first, "ok bea");
    // An edited line starts a new completion.
    EXPECT_EQ(complete("ok bea c", 8).first, "ok bea carol");
}

} // namespace
