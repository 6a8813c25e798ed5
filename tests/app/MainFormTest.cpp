/*
 * Tests of the main window built by the fixture over a temporary program folder, with dialogs,
 * sounds and the desktop replaced by recording fakes. Most tests call StartUp to create the
 * dialogs and show the window. They then drive it through actions, key clicks, raw engine lines or
 * engine callbacks. The checks cover captions, status panels, the status view's text and colours,
 * what the fakes recorded, and the error log as read back by ErrorLogMessages. Some tests skip
 * StartUp to check behaviour before the settings or dialogs exist. Shutdown is exercised by
 * destroying the form, after which the folder is inspected for the files that remain.
 */
#include "MainFormFixture.h"

#include "IdIRC.h"
#include "LoginUnit.h"
#include "OptionsUnit.h"
#include "RichText.h"
#include "RoomsListUnit.h"
#include "StatusFrameUnit.h"

#include <QAbstractButton>
#include <QDialog>
#include <QEnterEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <thread>

namespace {

TEST_F(MainFormTest, StartsDisconnectedWithTheStatusViewShown) {
    StartUp();
    EXPECT_EQ(form->windowTitle(), "Norvale IRC");
    // Captions are compared exactly, padding spaces included.
    const std::pair<const char*, const char*> captions[] = {
        {"GoConnectBtn", "  Connect  "}, {"ToolButton2", "Favorites"}, {"ToolButton1", "Servers"},
        {"OptionsBtn", "Options"},       {"GoRoomsBtn", "Rooms"},      {"StatusToolBtn", "Status"}};
    for (const auto& [name, caption] : captions) {
        auto* button = form->findChild<QAbstractButton*>(name);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_EQ(button->text(), caption) << name;
        EXPECT_TRUE(button->isVisible()) << name;
    }
    QStringList menus;
    for (QAction* action : form->menuBar()->actions()) {
        menus << action->text();
    }
    // Each caption underlines the letter that opens it with Alt.
    EXPECT_EQ(menus, (QStringList{"&Connection", "&Favorites", "&Servers", "&Tools", "&Options ",
                                  "&Help "}));
    EXPECT_EQ(form->Close2->shortcut(), QKeySequence(QKeySequence::Quit));
    EXPECT_EQ(form->About1->shortcut(), QKeySequence(QKeySequence::HelpContents));
    EXPECT_EQ(form->StatusPanels[0]->text(), "Ready");
    EXPECT_EQ(form->StatusPanels[1]->text(), "Disconnected");
    EXPECT_EQ(form->StatusPanels[2]->text(), "");
    EXPECT_FALSE(form->GoRoomsBtn->isEnabled());
    EXPECT_FALSE(form->ToolButton6->isVisible());
    EXPECT_FALSE(form->ToolButton7->isVisible());
    EXPECT_TRUE(form->StatusToolBtn->isChecked());
    EXPECT_TRUE(form->StatusFrame1->isVisible());
    EXPECT_FALSE(form->findChild<QWidget*>("RoomFrame1")->isVisible());
    EXPECT_FALSE(form->findChild<QWidget*>("PrivateFrame1")->isVisible());
    EXPECT_TRUE(form->NotAway1->isChecked());
    EXPECT_FALSE(form->Away1->isChecked());
    EXPECT_TRUE(form->Net().CurrentNickname.isEmpty());
    EXPECT_EQ(form->VersionTag, "V100a");
    // The menu bar's height is subtracted so that the client height is checked independently of
    // the platform's menu bar size.
    EXPECT_EQ(form->width(), 671);
    EXPECT_EQ(form->height() - form->menuBar()->height(), 546);
    EXPECT_EQ(form->minimumSize(), QSize(400, 400));
    // Creating the options dialog wrote the welcome text (here: no welcome file, so the error
    // log says so and nothing was asked of the user).
    EXPECT_NE(form->OptionsForm(), nullptr);
    // The options dialog exists, yet no dialog call was recorded, so creating it asked nothing of
    // the user.
    EXPECT_TRUE(dialogs.Calls().isEmpty());
}

TEST_F(MainFormTest, EveryMenuItemHasItsOwnLetter) {
    StartUp();
    // The bar's menus, the tray's and the panes' pop-up menus, submenus included.
    const QList<QMenu*> menus = form->findChildren<QMenu*>();
    // A lower bound only: six bar menus, one submenu, two tray menus and four pane menus make
    // twelve; more are allowed.
    ASSERT_GE(menus.size(), 12); // six in the bar, a submenu, the tray's two, the panes' four
    for (const QMenu* menu : menus) {
        // Letters are collected per menu, so the same letter may be reused in different menus but
        // not twice within one.
        QString letters;
        for (const QAction* item : menu->actions()) {
            // The connect item's caption changes with the connection and is set elsewhere.
            if (item->isSeparator() || item == form->Connect1) {
                continue;
            }
            const QString text = item->text();
            const qsizetype mark = text.indexOf('&');
            // The first '&' must be followed by a letter or digit; a caption without one fails the
            // whole test at once.
            ASSERT_TRUE(mark >= 0 && mark + 1 < text.size() && text[mark + 1].isLetterOrNumber())
                << menu->objectName().toStdString() << ": " << text.toStdString();
            // Lower-casing makes "&A" and "&a" count as the same letter.
            const QChar letter = text[mark + 1].toLower();
            EXPECT_FALSE(letters.contains(letter))
                << menu->objectName().toStdString() << ": " << text.toStdString();
            letters += letter;
        }
    }
}

TEST_F(MainFormTest, TheRoomsMenuItemFollowsTheRoomsButton) {
    StartUp();
    EXPECT_EQ(form->Rooms1->text(), "&Rooms...");
    EXPECT_EQ(form->Rooms1->shortcut(), QKeySequence("Ctrl+R"));
    EXPECT_FALSE(form->Rooms1->isEnabled());
    // Triggering a disabled action runs nothing, so no dialog call is recorded.
    form->Rooms1->trigger(); // disabled: nothing opens
    EXPECT_TRUE(dialogs.Calls().isEmpty());

    // Rooms1 has no enabling of its own here; its enabled state is expected to follow the
    // button's, both ways.
    form->GoRoomsBtn->setEnabled(true); // as the welcome does
    EXPECT_TRUE(form->Rooms1->isEnabled());
    dialogs.AnswerModal([](QDialog& dialog) {
        EXPECT_EQ(dialog.objectName(), "RoomsForm");
        return int(QDialog::Rejected);
    });
    form->activateWindow();
    // The Ctrl+R shortcut is delivered only to the active window, so the test waits for activation
    // before sending the key.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(form.get(), Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(dialogs.Calls().size(), 1);
    form->GoRoomsBtn->setEnabled(false);
    EXPECT_FALSE(form->Rooms1->isEnabled());
}

TEST_F(MainFormTest, HintsSplitIntoTooltipAndStatusPanel) {
    StartUp();
    EXPECT_EQ(form->GoConnectBtn->toolTip(), "Connect to Server");
    // A synthesized enter event stands in for the mouse reaching the button: the long hint goes to
    // the first panel, while the second keeps the connection state.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(form->GoConnectBtn, &enter);
    EXPECT_EQ(form->StatusPanels[0]->text(), "Click to connect to selected IRC Server.");
    EXPECT_EQ(form->StatusPanels[1]->text(), "Disconnected");
    EXPECT_TRUE(form->StatusPanels[1]->isVisible());
}

struct TrimCase {
    int linesBefore;
    int linesAfter;
    QString firstAfter;
};

TEST_F(MainFormTest, StatusViewCutsAbove500LinesTo400) {
    StartUp();
    QTextEdit* output = form->StatusFrame1->OutputArea;
    for (const TrimCase& c : {TrimCase{500, 501, "line 0"}, TrimCase{501, 401, "line 101"}}) {
        output->clear();
        for (int i = 0; i < c.linesBefore; ++i) {
            richtext::AppendLine(*output->document(), QString("line %1").arg(i), Qt::black);
        }
        ASSERT_EQ(richtext::LineCount(*output->document()), c.linesBefore);
        form->Net().AddStatusMessage("*** new");
        const QStringList lines = Lines(*output->document());
        EXPECT_EQ(lines.size(), c.linesAfter) << c.linesBefore;
        EXPECT_EQ(lines.first(), c.firstAfter);
        EXPECT_EQ(lines.last(), "*** new");
        // The text cursor must end at the document's last position (characterCount minus one),
        // after the new line.
        EXPECT_EQ(output->textCursor().position(), output->document()->characterCount() - 1);
    }
}

TEST_F(MainFormTest, EachStatusLineKeepsTheColourSetWhenItWasAdded) {
    StartUp();
    TSettings& settings = form->OptionsForm()->Settings();
    QTextEdit* output = form->StatusFrame1->OutputArea;
    output->clear();
    // The palette index changes between appends to prove that each block keeps the colour current
    // when it was added and is not recoloured later.
    settings.SetPaletteIndex("ColRemoteStatus", 1);
    form->Net().AddStatusMessage("*** remote one");
    const QColor remoteOne = settings.Colour("ColRemoteStatus");
    settings.SetPaletteIndex("ColRemoteStatus", 4);
    form->Net().AddStatusMessage("*** remote two");
    const QColor remoteTwo = settings.Colour("ColRemoteStatus");
    form->Net().AddStatusNotice("*** local");
    const QColor local = settings.Colour("ColLocalStatus");
    ASSERT_NE(remoteOne, remoteTwo);

    const QList<std::pair<QString, QColor>> expected = {
        {"*** remote one", remoteOne}, {"*** remote two", remoteTwo}, {"*** local", local}};
    QTextBlock block = output->document()->begin();
    for (const auto& [text, colour] : expected) {
        ASSERT_TRUE(block.isValid());
        EXPECT_EQ(block.text(), text);
        QTextCursor cursor(block);
        // A cursor's charFormat is that of the character before it, so stepping one character in
        // reads the block's first character rather than the previous block's end.
        cursor.movePosition(QTextCursor::NextCharacter);
        EXPECT_EQ(cursor.charFormat().foreground().color(), colour) << text.toStdString();
        block = block.next();
    }
}

// Without StartUp the settings do not exist, so each call logs two entries, the failure and the
// message it carried, and then returns.
TEST_F(MainFormTest, StatusLineFailureGoesToTheErrorLog) {
    // Before the settings exist there is no colour to write with.
    form->Net().AddStatusNotice("*** early");
    form->Net().AddStatusMessage("*** earlier");
    EXPECT_EQ(ErrorLogMessages(),
              (QStringList{"AddStatusNotice Exception. Type: the settings are not loaded yet",
                           "Message: *** early",
                           "AddStatusMessage Exception. Type: the settings are not loaded yet",
                           "Message: *** earlier"}));
}

TEST_F(MainFormTest, SoundsPlayByNumberOnly) {
    // Names are indexed by sound number; numbers 0 and 6 play nothing, and none of 0 to 6 logs an
    // error.
    const QStringList names = {{},
                               "dialog-information",
                               "dialog-warning",
                               "dialog-error",
                               "dialog-question",
                               "button-pressed",
                               {}};
    for (int number = 0; number <= 6; ++number) {
        sounds.played.clear();
        form->DoSound(number);
        EXPECT_EQ(sounds.played,
                  names[number].isEmpty() ? QStringList() : QStringList{names[number]})
            << number;
    }
    EXPECT_TRUE(ErrorLogMessages().isEmpty());
}

TEST_F(MainFormTest, FailedSoundIsLoggedAndSwallowed) {
    // The fake player fails every play; sound 3 logs one entry, and the single expected message
    // shows that sound 7 logs nothing.
    sounds.failing = true;
    form->DoSound(3);
    form->DoSound(7);
    EXPECT_EQ(ErrorLogMessages(), QStringList{"EXCEPTION - (DoSound) Error Playing Sound"});
}

TEST_F(MainFormTest, HelpMenuOpensThePagesOfTheWebSite) {
    const QString site = NORVALE_WEB_SITE;
    form->About1->trigger();
    form->NorvaleSoftware1->trigger();
    form->SoftwareDownloads1->trigger();
    EXPECT_EQ(desktop.opened, (QList<QUrl>{QUrl(site + "/irc/?irc"), QUrl(site + "/?irc"),
                                           QUrl(site + "/store/?irc")}));
    EXPECT_TRUE(dialogs.Calls().isEmpty());

    // When the desktop fake reports failure, the user sees a message dialog instead of a page.
    desktop.succeeds = false;
    form->About1->trigger();
    EXPECT_EQ(dialogs.Messages(),
              QStringList{"WEB PAGE OPEN ERROR\n\nError Loading Web Browser. Default browser "
                          "configured?"});
}

TEST_F(MainFormTest, TrayMenuMarksToggleOnTheirOwn) {
    EXPECT_EQ(form->TrayIcon->toolTip(), "IRC Pathwick");
    EXPECT_EQ(form->TrayMenu->defaultAction(), form->OpenIRCPathwick1);
    EXPECT_TRUE(form->OpenIRCPathwick1->font().bold());
    QList<QAction*> marks = {form->ShowConnectionAlerts1, form->ShowRoomAlerts1,
                             form->ShowPrivateChatAlerts1};
    for (QAction* mark : marks) {
        EXPECT_TRUE(mark->isChecked()) << mark->objectName().toStdString();
    }
    // Triggering one alert mark toggles only that mark; the other two stay checked.
    form->ShowRoomAlerts1->trigger();
    EXPECT_EQ((QList<bool>{marks[0]->isChecked(), marks[1]->isChecked(), marks[2]->isChecked()}),
              (QList<bool>{true, false, true}));
}

TEST_F(MainFormTest, TrayOpenRestoresAMinimisedWindow) {
    StartUp();
    form->showMinimized();
    form->OpenIRCPathwick1->trigger();
    EXPECT_FALSE(form->isMinimized());
    EXPECT_TRUE(form->isVisible());
}

TEST_F(MainFormTest, ServerDialogsAreCreatedWhenFirstNeeded) {
    // CreateStartupDialogs, unlike StartUp, leaves the server dialogs to be created later.
    form->CreateStartupDialogs();
    form->show();
    // The window starts with its settings loaded and without the server dialogs.
    EXPECT_NE(form->OptionsForm(), nullptr);
    EXPECT_EQ(form->LoginForm, nullptr);
    EXPECT_EQ(form->RoomsForm, nullptr);
    EXPECT_EQ(form->ServersForm, nullptr);
    EXPECT_EQ(form->NewServerForm, nullptr);

    // A listing the server sends unasked fills a rooms dialog made for it.
    form->Net().IdIRC1Raw(nullptr, true, "321 me Channel :Users  Name");
    form->Net().IdIRC1Raw(nullptr, true, "322 me #chat 12 :talk");
    form->Net().IdIRC1Raw(nullptr, true, "323 me :End of LIST");
    ASSERT_NE(form->RoomsForm, nullptr);
    // The row text carries a trailing space after the room name.
    EXPECT_EQ(form->RoomsForm->RowTexts(0), QStringList{"#chat "});

    // The connect button opens the connect dialog, made together with the others.
    const TRoomsForm* rooms = form->RoomsForm;
    // The connect dialog is answered with Rejected so that its modal run returns at once.
    dialogs.AnswerModal([](QDialog&) { return int(QDialog::Rejected); });
    form->GoConnectBtn->click();
    ASSERT_NE(form->LoginForm, nullptr);
    EXPECT_EQ(dialogs.Calls().last().kind, "ExecModal");
    // The rooms dialog made earlier is kept, not replaced, when the other server dialogs are
    // created.
    EXPECT_EQ(form->RoomsForm, rooms);
    EXPECT_NE(form->ServersForm, nullptr);
    EXPECT_NE(form->NewServerForm, nullptr);
}

TEST_F(MainFormTest, BothCloseItemsEndThroughTheUsualShutdown) {
    // A pointer to member lets one body test both close items, each on a fresh window over the
    // same folder.
    for (QAction* TMainForm::*item : {&TMainForm::Close1, &TMainForm::Close2}) {
        auto window = std::make_unique<TMainForm>(folder.Path(), dialogs, sounds, desktop);
        window->CreateDialogs();
        window->show();
        QTextDocument doc("hello");
        ASSERT_TRUE(window->Net().LogStore().SaveLog("#a", doc));
        ASSERT_TRUE(window->Net().LogStore().SaveLog("bob", doc));
        (window.get()->*item)->trigger();
        EXPECT_FALSE(window->isVisible());
        // The log files are checked only after the window is destroyed, so deletion may happen
        // either at close or at destruction.
        window.reset();
        EXPECT_FALSE(folder.Exists("#a.txt"));
        EXPECT_FALSE(folder.Exists("bob.txt"));
    }
}

TEST_F(MainFormTest, ShutdownDeletesOnlyThisRunsConversationLogs) {
    StartUp();
    // These files were not written by this run's log store and must survive shutdown, including a
    // lower-case name beside the fixture's ERRORLOG.TXT.
    folder.Write("notes.txt", "the user's own");
    folder.Write("errorlog.txt", "an error log in lower case");
    QTextDocument doc("hello");
    for (const QString name : {"#a", "bob"}) {
        ASSERT_TRUE(form->Net().LogStore().SaveLog(name, doc));
        ASSERT_TRUE(folder.Exists(name + ".txt"));
    }
    form.reset();
    EXPECT_FALSE(folder.Exists("#a.txt"));
    EXPECT_FALSE(folder.Exists("bob.txt"));
    EXPECT_TRUE(folder.Exists("notes.txt"));
    EXPECT_TRUE(folder.Exists("errorlog.txt"));
    EXPECT_TRUE(folder.Exists("ERRORLOG.TXT"));
}

// Engine events reach handlers on the window's thread, in order, with their bytes decoded.
TEST_F(MainFormTest, EngineEventsAreHandedToTheWindowThread) {
    struct Seen {
        QString channel;
        QStringList names;
        bool onWindowThread;
    };
    QList<Seen> seen;
    // HandOff installs the handler on the engine event, marshalled to the window's thread.
    form->Net().HandOff(form->Net().IdIRC1->OnNicknamesListReceived,
                  [&](TIdContext*, const QString& channel, const QStringList& names) {
                      seen.append({channel, names, QThread::currentThread() == form->thread()});
                  });

    // Raised on the window's thread: handled at once.
    form->Net().IdIRC1->OnNicknamesListReceived(nullptr, "#now", {"a"});
    ASSERT_EQ(seen.size(), 1);

    // Raised on another thread: queued, in order; the list is copied before the engine reuses it.
    std::thread reader([&] {
        TIdStrings names = {"caf\xC3\xA9", "caf\xE9", "\x80uro"};
        for (int i = 0; i < 50; ++i) {
            form->Net().IdIRC1->OnNicknamesListReceived(nullptr, "#" + std::to_string(i), names);
        }
        // Overwriting the list after the calls tests that each queued event holds its own copy of
        // the names.
        names.assign(3, "overwritten");
    });
    reader.join();
    // Queued calls run only when the window's thread processes events, so nothing has arrived yet.
    EXPECT_EQ(seen.size(), 1);
    // The wait processes events until all 50 queued calls arrive or five seconds pass.
    QTRY_COMPARE_WITH_TIMEOUT(seen.size(), 51, 5000);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(seen[i + 1].channel, QString("#%1").arg(i));
        EXPECT_TRUE(seen[i + 1].onWindowThread);
    }
    // Only the first queued call's names are checked; all 50 calls were raised with the same list.
    EXPECT_EQ(seen[1].names,
              (QStringList{QString::fromUtf8("caf\xC3\xA9"), QString::fromUtf8("caf\xC3\xA9"),
                           QString::fromUtf8("\xE2\x82\xACuro")}));
}

TEST_F(MainFormTest, FailuresOfHandlersAndTheEngineAreLogged) {
    // The handler always throws; the hand-off must catch the exception and log it rather than let
    // it reach the engine.
    form->Net().HandOff(form->Net().IdIRC1->OnJoin, [](TIdContext*, const QString&, const QString&,
                                           const QString&) { throw std::runtime_error("boom"); });
    form->Net().IdIRC1->OnJoin(nullptr, "bob", "host", "#a");
    // A failure reported by the engine is logged with its text as given, with no prefix.
    form->Net().IdIRC1->OnHandlerFailure("OnPart: bad line");
    EXPECT_EQ(ErrorLogMessages(),
              (QStringList{"EXCEPTION - (event handler) boom", "OnPart: bad line"}));
}

} // namespace

namespace {

TEST_F(MainFormTest, TheTemporaryFilesOfALogWriteThatWasCutOffGoAtStart) {
    // A log name followed by an extra suffix is the leftover of an interrupted write; an unrelated
    // backup file must be kept.
    folder.Write("#a.txt.Ab3xY9", "{\\rtf1 half a lo");
    folder.Write("notes.txt.bak", "mine");
    form.reset();
    // The files were written after the first window was built, so the cleanup must happen during
    // construction of this one.
    form = std::make_unique<TMainForm>(folder.Path(), dialogs, sounds, desktop);
    EXPECT_FALSE(folder.Exists("#a.txt.Ab3xY9"));
    EXPECT_TRUE(folder.Exists("notes.txt.bak"));
}

} // namespace

namespace {

TEST_F(MainFormTest, StatusPanelsKeepTheirWidthsAndGiveWayInANarrowWindow) {
    StartUp();
    // The short wait lets the status bar lay out the panels before their widths are read.
    QTest::qWait(50);
    EXPECT_EQ(form->StatusPanels[0]->width(), 300);
    EXPECT_EQ(form->StatusPanels[1]->width(), 250);
    form->resize(form->minimumSize());
    // Resizing relayouts asynchronously, so the narrowing is awaited rather than read at once.
    QTRY_VERIFY(form->StatusPanels[0]->width() < 300);
    // Side by side inside the bar, none over another.
    for (int i = 0; i < 3; ++i) {
        const QRect panel = form->StatusPanels[i]->geometry();
        EXPECT_GT(panel.width(), 0) << i;
        EXPECT_LE(panel.right(), form->statusBar()->width()) << i;
        if (i > 0) {
            // Each panel must begin right of the previous panel's right edge, so none overlaps
            // another.
            EXPECT_GT(panel.left(), form->StatusPanels[i - 1]->geometry().right()) << i;
        }
    }
}

} // namespace
