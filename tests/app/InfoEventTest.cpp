// The server's informational answers as blocks in the status view, from the engine's lines.
#include "ConversationFixture.h"

#include "IdIRC.h"

namespace {

TEST_F(ConversationTest, InformationalAnswersShowTheirBlocks) {
    struct Case {
        std::string line;
        QStringList status;
    };
    const Case cases[] = {
        {":op!u@h WALLOPS :maintenance",
         {"--- Wallops --", "Nickname: op", "Host: u@h", "Message: maintenance"}},
        {":bob!u@h INVITE me :#a",
         {"-- Invite Received ---", "From: bob", "To: me", "Channel: #a", "Host: u@h"}},
        {":bob!u@h INVITE me",
         {"-- Invite Received ---", "From: bob", "To: me", "Channel: ", "Host: u@h"}},
        {":irc.test 341 me bob #a", {"--- Invite Sent ---", "Nickname: irc.test", "Host: "}},
        {":irc.test 311 me bob u h * :Bob", {}},
        {":irc.test 318 me bob :End of WHOIS list", {" --- Who Is Results ---", "me"}},
        {":irc.test 372 me :- line one", {}},
        {":irc.test 376 me :End of MOTD command", {}},
        {":irc.test 315 me #a :End of WHO list", {"--- Who Results ---", "me"}},
        {":irc.test 369 me bob :End of WHOWAS", {"--- Who Was Results ---", "me"}},
        {":irc.test 368 me #a :End of channel ban list",
         {"--- Ban List For Room: irc.test ---", "me"}},
        {":irc.test 349 me #a :End of channel exception list",
         {"--- Exception List For Room irc.test ---", "me"}},
        {":irc.test 347 me #a :End of channel invite list",
         {"--- Invitation List For Room irc.test ---", "me"}},
        {":irc.test 365 me * :End of LINKS list", {"--- Known Servers List ---", "me"}},
        {":irc.test 303 me :bob", {"--- Is On IRC ---", "Nickname: irc.test", "Host: "}},
    };
    for (const Case& c : cases) {
        const int before = StatusLines().size();
        form->IdIRC1->DispatchLine(c.line);
        EXPECT_EQ(StatusLines().mid(before), c.status) << c.line;
    }
}

TEST_F(ConversationTest, TheMessageOfTheDayShowsEachLineAndSummonsShowNothing) {
    const int before = StatusLines().size();
    form->IdIRC1MOTD(nullptr, {"- Welcome", "- Be nice"});
    form->IdIRC1MOTD(nullptr, {});
    form->IdIRC1Summon(nullptr, "bob", "h");
    form->IdIRC1WhoIs(nullptr, {});
    EXPECT_EQ(StatusLines().mid(before),
              (QStringList{"*** - Welcome", "*** - Be nice", " --- Who Is Results ---"}));
}

} // namespace
