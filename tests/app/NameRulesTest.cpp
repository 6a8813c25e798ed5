// Every comparison of names beside the user list asks the server's rules: before the server says
// how it compares names the old rule of each holds, after "CASEMAPPING=rfc1459" "[]\~" equal
// "{}|^" everywhere.
#include "Conversations.h"
#include "JoinedRooms.h"
#include "Mentions.h"
#include "NicknameCompletion.h"
#include "QtPrinting.h"
#include "RequestedJoins.h"
#include "ServerFeatures.h"
#include "TempProgramFolder.h"
#include "TypedCommands.h"
#include "WireNames.h"

#include <gtest/gtest.h>

namespace {

// Builds rules from a 005 line that announces rfc1459 case mapping and only # and & as room types.
TServerFeatures Rfc1459() {
    TServerFeatures rules;
    rules.ReadIsupport("005 me CASEMAPPING=rfc1459 CHANTYPES=#& :are supported");
    return rules;
}

TEST(NameRules, RoomsAndChatsFollowTheServersCaseMapping) {
    const TServerFeatures before;
    const TServerFeatures rfc = Rfc1459();
    // The same checks run on default rules and on rfc1459 rules, and `mapped` tells which answers
    // each expects.
    for (const TServerFeatures* rules : {&before, &rfc}) {
        const bool mapped = rules->HasCaseMapping();
        SCOPED_TRACE(mapped ? "rfc1459" : "before the server says");
        TRequestedJoins asked(rules);
        // Ask takes a comma-separated list; letter case is folded under both rules, so "#B" is
        // always taken, but "#{A}" matches "#[a]" only once brackets fold too.
        asked.Ask("#[a],#b");
        EXPECT_EQ(asked.Take("#{A}"), mapped);
        EXPECT_TRUE(asked.Take("#B"));

        TJoinedRooms joined(rules);
        joined.Add("#[a]");
        EXPECT_TRUE(joined.Contains("#[A]"));
        EXPECT_EQ(joined.Contains("#{a}"), mapped);

        testsupport::TempProgramFolder folder;
        TConversationLogStore logs(folder.Path());
        TConversations conversations(
            logs, [](const QString&) {}, rules);
        // AddTab returns the new tab, whose id the lookups below must give back.
        const int room = conversations.AddTab("#[a]", "", tabimage::Room, false).id;
        const int chat = conversations.AddTab("[Bob]", "", tabimage::PrivateNormal, false).id;
        EXPECT_EQ(conversations.FindConversationTab("#[A]")->id, room);
        EXPECT_EQ(conversations.FindConversationTab("#{a}") != nullptr, mapped);
        EXPECT_EQ(conversations.FindConversationTab("[Bob]")->id, chat);
        // A private chat is found only by its exact name until the server says otherwise.
        EXPECT_EQ(conversations.FindConversationTab("{bob}") != nullptr, mapped);
        // Under rfc1459 the stored name of the chat comes back; otherwise the asked name comes
        // back unchanged.
        EXPECT_EQ(conversations.ConversationName("{BOB}"), mapped ? "[Bob]" : "{BOB}");

        EXPECT_TRUE(mentions::Names("hi [me]!", "[ME]", rules));
        EXPECT_EQ(mentions::Names("hi {me}!", "[me]", rules), mapped);

        TNicknameCompletion completion(rules);
        // Before mapping no name starts with "{b"; under rfc1459 it matches "[bob]", which comes
        // back without its "@" and with ": " added.
        const auto completed = completion.Complete("#a", "{b", 2, {"@[bob]", "+bea"});
        ASSERT_EQ(completed.has_value(), mapped);
        if (completed) {
            EXPECT_EQ(completed->text, "[bob]: ");
        }

        TWireNames wire(rules);
        // The noted name goes back as its single-byte form when asked by its mapped twin;
        // otherwise the asked name goes out as UTF-8.
        wire.Note(QString::fromUtf8("[J\xC3\xB6rg]"), true);
        EXPECT_EQ(wire.Bytes(QString::fromUtf8("{J\xC3\xB6rg}")),
                  mapped ? "[J\xF6rg]" : "{J\xC3\xB6rg}");
    }
}

TEST(NameRules, TypedRoomNamesFollowTheServersRoomTypes) {
    TServerFeatures rules;
    // Before the server says: what the engine would join.
    for (const char* name : {"#a", "&a", "+a", "!a"}) {
        // Default rules accept all four prefixes, but not a name with none.
        EXPECT_TRUE(TTypedCommands::IsRoomName(name, &rules)) << name;
    }
    EXPECT_FALSE(TTypedCommands::IsRoomName("a", &rules));
    // Once CHANTYPES=#& arrives, only # and & start a room name.
    rules.ReadIsupport("005 me CHANTYPES=#& :are supported");
    EXPECT_TRUE(TTypedCommands::IsRoomName("&a", &rules));
    EXPECT_FALSE(TTypedCommands::IsRoomName("+a", &rules));
    // A join of a name outside the room types is read as wrong use rather than as a command.
    EXPECT_EQ(TTypedCommands::Read("/join +a", &rules).kind,
              TTypedCommands::Reading::Kind::WrongUse);
    EXPECT_EQ(TTypedCommands::Read("/join &a", &rules).kind,
              TTypedCommands::Reading::Kind::Command);
}

} // namespace
