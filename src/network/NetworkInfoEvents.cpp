// The server's informational answers, each shown as a short block in the status view.
#include "Network.h"

// Shows the heading, then each given line as its own status message in the server colour, so
// formatting codes in them are read; an empty list shows the heading alone.
void TNetwork::AddStatusBlock(const QString& heading, const QStringList& lines) {
    AddStatusMessage(heading);
    for (const QString& line : lines) {
        AddStatusMessage(line);
    }
}

void TNetwork::IdIRC1Wallops(TIdContext*, const QString& ANickname, const QString& AHost,
                             const QString& AMessage) {
    AddStatusBlock("--- Wallops --",
                   {"Nickname: " + ANickname, "Host: " + AHost, "Message: " + AMessage});
}

void TNetwork::IdIRC1Invite(TIdContext*, const QString& ANicknameFrom, const QString& AHost,
                            const QString& ANicknameTo, const QString& AChannel) {
    // An invite from an ignored sender or host is dropped whole: no block and nothing else is
    // shown.
    if (Ignores(filters::IgnoreType::Invites, ANicknameFrom, AHost)) {
        return;
    }
    AddStatusBlock("-- Invite Received ---", {"From: " + ANicknameFrom, "To: " + ANicknameTo,
                                              "Channel: " + AChannel, "Host: " + AHost});
}

void TNetwork::IdIRC1Inviting(TIdContext*, const QString& ANickname, const QString& AHost) {
    AddStatusBlock("--- Invite Sent ---", {"Nickname: " + ANickname, "Host: " + AHost});
}

void TNetwork::IdIRC1IsOnIRC(TIdContext*, const QString& ANickname, const QString& AHost) {
    AddStatusBlock("--- Is On IRC ---", {"Nickname: " + ANickname, "Host: " + AHost});
}

void TNetwork::IdIRC1BanListReceived(TIdContext*, const QString& AChannel,
                                     const QStringList& ABanList) {
    AddStatusBlock("--- Ban List For Room: " + AChannel + " ---", ABanList);
}

void TNetwork::IdIRC1ExceptionListReceived(TIdContext*, const QString& AChannel,
                                           const QStringList& AExceptList) {
    AddStatusBlock("--- Exception List For Room " + AChannel + " ---", AExceptList);
}

void TNetwork::IdIRC1InvitationListReceived(TIdContext*, const QString& AChannel,
                                            const QStringList& AInviteList) {
    AddStatusBlock("--- Invitation List For Room " + AChannel + " ---", AInviteList);
}

void TNetwork::IdIRC1KnownServersListReceived(TIdContext*, const QStringList& AKnownServers) {
    AddStatusBlock("--- Known Servers List ---", AKnownServers);
}

void TNetwork::IdIRC1UserInfoReceived(TIdContext*, const QStringList& AUserInfo) {
    AddStatusBlock("--- User Info Received ---", AUserInfo);
}

// The end replies of WHO and WHOIS carry only our own nickname; the answer itself came in the
// raw lines before them.
void TNetwork::IdIRC1Who(TIdContext*, const QStringList&) {
    // The block's lines are taken from replyBlocks_, which gathered the raw replies, not from the
    // event's own list.
    AddStatusBlock("--- Who Results ---", replyBlocks_.TakeWho());
}

void TNetwork::IdIRC1WhoIs(TIdContext*, const QStringList&) {
    AddStatusBlock(" --- Who Is Results ---", replyBlocks_.TakeWhoIs());
}

// Shows any WHOIS lines the collector reports as unfinished, under the same heading as a finished
// answer, then re-arms whoIsTimer_ for the time the collector says is left; with no time left the
// timer is stopped, so it runs only while a WHOIS answer is still open.
void TNetwork::FollowWhoIs() {
    if (const QStringList unfinished = replyBlocks_.TakeUnfinishedWhoIs(); !unfinished.isEmpty()) {
        AddStatusBlock(" --- Who Is Results ---", unfinished);
    }
    if (const std::optional<qint64> left = replyBlocks_.WhoIsTimeLeftMs()) {
        StartConnectionTimer(whoIsTimer_, *left);
    } else if (whoIsTimer_.isActive()) {
        whoIsTimer_.stop();
    }
}

void TNetwork::IdIRC1WhoWas(TIdContext*, const QStringList& AWhoWasResults) {
    AddStatusBlock("--- Who Was Results ---", AWhoWasResults);
}

void TNetwork::IdIRC1MOTD(TIdContext*, const QStringList& AMOTD) {
    // The lines gathered in replyBlocks_ come first and the event's own follow; each gets a "*** "
    // mark instead of a heading.
    for (const QString& line : replyBlocks_.TakeMotd() + AMOTD) {
        AddStatusMessage("*** " + line);
    }
}

// The event is taken and nothing is shown for it.
void TNetwork::IdIRC1Summon(TIdContext*, const QString&, const QString&) {}
