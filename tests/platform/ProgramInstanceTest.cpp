// One running copy per program folder; later starts hand their link to it.
#include "ProgramInstance.h"
#include "ScriptedDialogs.h"
#include "TempProgramFolder.h"

#include <QLocalSocket>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using platform::ProgramInstance;
using testsupport::TempProgramFolder;

TEST(ProgramInstance, OneCopyHoldsTheFolderAndTakesTheTextsOfLaterStarts) {
    TempProgramFolder folder;
    TempProgramFolder other;
    // Held in a unique_ptr so the running copy can be ended partway through the test, further
    // down.
    auto first = std::make_unique<ProgramInstance>(folder.Path());
    ASSERT_TRUE(first->Claim());
    // An empty ListenError means the copy is listening for later starts.
    EXPECT_TRUE(first->ListenError().isEmpty()) << first->ListenError().toStdString();
    // The spy records every TextReceived emission together with its argument, in the order
    // received.
    QSignalSpy received(first.get(), &ProgramInstance::TextReceived);

    // The same folder reached by another spelling is still the same folder.
    ProgramInstance second(folder.Path() + "./");
    // Claim fails for the second copy, and Claimed then reports that it holds nothing.
    EXPECT_FALSE(second.Claim());
    EXPECT_FALSE(second.Claimed());
    // A different folder is claimed independently of the first.
    ProgramInstance elsewhere(other.Path());
    EXPECT_TRUE(elsewhere.Claim());

    // A failed Claim still leaves the instance able to hand texts to the copy that holds the
    // folder.
    ASSERT_TRUE(second.HandOver("irc://irc.example.net/#a"));
    ASSERT_TRUE(second.HandOver("two\nlines"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() == 2; }));
    EXPECT_EQ(received.at(0).at(0).toString(), "irc://irc.example.net/#a");
    // A line break inside a handed-over text arrives as a space: "two\nlines" becomes "two lines".
    EXPECT_EQ(received.at(1).at(0).toString(), "two lines");

    // A peer that sends no line of sensible length is cut off, and nothing is taken from it.
    QLocalSocket flood;
    // Connecting to ServerName directly skips HandOver, so the raw bytes below reach the running
    // copy unframed.
    flood.connectToServer(ProgramInstance::ServerName(folder.Path()));
    ASSERT_TRUE(flood.waitForConnected(3000));
    // 10000 bytes with no line end.
    flood.write(QByteArray(10000, 'x'));
    ASSERT_TRUE(QTest::qWaitFor([&] { return flood.state() == QLocalSocket::UnconnectedState; }));
    EXPECT_EQ(received.size(), 2);

    // Once the copy ends, the folder is free and nobody takes texts for it.
    first.reset();
    // Once no copy holds the folder, HandOver fails after the short wait of 500 given as its
    // second argument.
    EXPECT_FALSE(second.HandOver("irc://irc.example.net", 500));
    ProgramInstance third(folder.Path());
    EXPECT_TRUE(third.Claim());
}

TEST(ProgramInstance, ALaterStartSaysTheFolderIsInUseAndHandsOverItsLink) {
    TempProgramFolder folder;
    ProgramInstance running(folder.Path());
    ASSERT_TRUE(running.Claim());
    QSignalSpy received(&running, &ProgramInstance::TextReceived);
    // The in-use text names the folder exactly as given.
    const QString inUse = "Norvale IRC is already running on the folder " + folder.Path() +
                          ".\nTwo copies cannot share one folder.";

    struct Case {
        const char* name;
        QStringList arguments;
        QString message;
        QStringList handedOver;
    };
    // A link adds a sentence saying it was handed over. Text that is not a link puts an
    // explanation before the in-use text, and nothing is handed over.
    const Case cases[] = {
        {"no link", {}, inUse, {}},
        {"a link",
         {"irc://irc.example.net:6697/#a"},
         inUse + "\nThe link irc://irc.example.net:6697/#a was handed to the running copy.",
         {"irc://irc.example.net:6697/#a"}},
        {"no link but text",
         {"hello"},
         "\"hello\" is not an IRC link. A link reads irc://host, irc://host:port or "
         "irc://host:port/#room, or the same with ircs:// for a secure connection.\n\n" +
             inUse,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case so that received counts only this case's texts.
        received.clear();
        // A fresh ScriptedDialogs for each case, so Messages holds only this case's text.
        testsupport::ScriptedDialogs dialogs;
        ProgramInstance later(folder.Path());
        ASSERT_FALSE(later.Claim());
        platform::HandOverToRunningCopy(later, folder.Path(), c.arguments, dialogs);
        EXPECT_EQ(dialogs.Messages(), QStringList{c.message});
        // Waits until exactly as many texts have arrived as the case hands over.
        EXPECT_TRUE(QTest::qWaitFor([&] { return received.size() == c.handedOver.size(); }));
        for (qsizetype i = 0; i < c.handedOver.size(); ++i) {
            EXPECT_EQ(received.at(i).at(0).toString(), c.handedOver.at(i));
        }
    }
}

} // namespace
