// A malicious server against the real window: every line arrives over a socket from the fake
// server and goes through the engine, the hand-off to the window and the handlers. After each
// case nothing was written outside the program folder, the settings and server lists are as
// they were, the error log only grew, and every conversation ends with the lines it was sent.
#include "ConversationFixture.h"

#include "FakeIrcServer.h"
#include "LoginUnit.h"

#include <QApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <map>
#include <set>
#include <thread>

namespace {

using norvale::test::FakeIrcServer;

// The program folder sits a few folders down in a sandbox of its own, made the temporary folder
// of the whole process while a case runs: a name that climbs out of the program folder, or a
// temporary file put anywhere else, lands where the case can see it.
class Sandbox {
public:
    Sandbox() : hadTmp_(qEnvironmentVariableIsSet("TMPDIR")), oldTmp_(qgetenv("TMPDIR")) {
        const QString deep = dir_.path() + "/one/two/three";
        QDir().mkpath(deep);
        qputenv("TMPDIR", QFile::encodeName(deep));
    }
    ~Sandbox() {
        if (hadTmp_) {
            qputenv("TMPDIR", oldTmp_);
        } else {
            qunsetenv("TMPDIR");
        }
    }
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    QString Root() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    bool hadTmp_;
    QByteArray oldTmp_;
};

// Every file and folder under the sandbox, by its path below it; folders hold no bytes.
using Tree = std::map<QString, std::optional<QByteArray>>;

Tree ListTree(const QString& root) {
    Tree tree;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        std::optional<QByteArray> bytes;
        if (!info.isDir()) {
            QFile file(path);
            bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
        }
        tree.emplace(path.mid(root.size() + 1), bytes);
    }
    return tree;
}

// The files a user keeps beside the program; a server must never change them.
const std::map<QString, QByteArray> kKeptFiles = {
    {"config.ini", "[Options]\r\nDefaultNickname=me\r\n"},
    {"servers.ini", "irc.one.example 6667 -- One\r\n"},
    {"faves.ini", "irc.fave.example 6667 #fave Fave\r\n"},
};
const QByteArray kOldErrorLog = "01/01/2000 00:00:00  an entry of an earlier run\n";

class HostileServerTest : private Sandbox, public ConversationTest {
protected:
    void SetUp() override {
        for (const auto& [name, bytes] : kKeptFiles) {
            folder.Write(name, bytes);
        }
        ConversationTest::SetUp();
        folder.Write("ERRORLOG.TXT", kOldErrorLog);
        Connect();
        programFolder_ = QDir(Root()).relativeFilePath(QDir(folder.Path()).absolutePath());
        ASSERT_TRUE(programFolder_.startsWith("one/two/three/")) << programFolder_.toStdString();
        before_ = ListTree(Root());
    }

    void TearDown() override {
        ExpectNothingEscaped();
        if (form) {
            form->GoDisconnect();
            form.reset();
        }
        // Shutdown takes away the logs of this run and nothing else.
        EXPECT_EQ(folder.Files(), (QStringList{"ERRORLOG.TXT", "config.ini", "faves.ini",
                                               "servers.ini", "welcome.rtf"}));
        ExpectNothingEscaped();
        ConversationTest::TearDown();
    }

    void Connect() {
        dialogs.AnswerModal([this](QDialog&) {
            form->LoginForm->ServerHost->setText("127.0.0.1");
            form->LoginForm->ServerPort->setText(QString::number(server.Port()));
            form->LoginForm->Channel->clear();
            form->LoginForm->Username->setText("me");
            form->LoginForm->GoBtnClick();
            return form->LoginForm->result();
        });
        form->GoConnectBtnClick();
        ASSERT_TRUE(server.WaitForClient());
        Send(":irc.test 001 me :Welcome");
        Send(":irc.test 004 me irc.test v1 iosw biklmnopstv");
        Flush();
        ASSERT_EQ(form->CurrentNickname, "me");
    }

    // Queues a line as the server sends it: bytes as they are, CR LF added.
    void Send(const std::string& line) { pending_ += line + "\r\n"; }

    // Sends what was queued and waits, with the window running, until the window has taken
    // every line: a notice to the status view comes last and shows when all before it ran. The
    // bytes go out from a thread of their own, so a reader that waits for the window never
    // waits for this thread, and the window never waits for the reader.
    void Flush(int deadlineMs = 20000) {
        const QString marker = "sync " + QString::number(++syncs_);
        Send(":irc.test NOTICE AUTH :" + marker.toStdString());
        std::string bytes;
        bytes.swap(pending_);
        std::atomic<bool> sent{false};
        std::thread sender([&] {
            server.SendRaw(bytes);
            sent = true;
        });
        const bool seen = WaitWithoutPause(
            [&] {
                return sent &&
                       form->StatusFrame1->OutputArea->document()->lastBlock().text() == marker;
            },
            deadlineMs);
        if (!sent) {
            server.CloseClient(); // lets the sender go
        }
        sender.join();
        ASSERT_TRUE(seen) << "the window did not take the server's lines within " << deadlineMs
                          << " ms";
        // What the timer would write a moment later, written now for the checks to read.
        form->Conversations().FlushLogs();
    }

    // Runs the window until `done`, looking again every few milliseconds; unlike qWaitFor it
    // never sleeps between rounds, so a flood is drained at the window's own pace.
    static bool WaitWithoutPause(const std::function<bool()>& done, int deadlineMs) {
        QEventLoop loop;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, &loop, [&] {
            if (done()) {
                loop.quit();
            }
        });
        look.start(2);
        QTimer::singleShot(deadlineMs, &loop, &QEventLoop::quit);
        loop.exec();
        return done();
    }

    // Nothing outside the program folder changed; inside it, the kept files are as they were,
    // the error log only grew, and everything new is a log right in the folder.
    void ExpectNothingEscaped() {
        const Tree after = ListTree(Root());
        const QString inside = programFolder_ + "/";
        for (const auto& [path, bytes] : after) {
            const auto old = before_.find(path);
            if (!path.startsWith(inside)) {
                EXPECT_TRUE(old != before_.end() && old->second == bytes)
                    << "written outside the program folder: " << path.toStdString();
                continue;
            }
            const QString name = path.mid(inside.size());
            if (name == "ERRORLOG.TXT") {
                EXPECT_TRUE(bytes && bytes->startsWith(kOldErrorLog)) << "error log rewritten";
            } else if (name == "config.ini") {
                // Connecting keeps the server in the settings; nothing after it changes them.
                EXPECT_TRUE(old != before_.end() && old->second == bytes) << "config.ini changed";
                EXPECT_TRUE(bytes && bytes->contains("\r\nDefaultNickname=me\r\n"));
            } else if (kKeptFiles.contains(name)) {
                EXPECT_EQ(bytes, kKeptFiles.at(name)) << name.toStdString() << " changed";
            } else if (name == "welcome.rtf") {
                EXPECT_TRUE(old != before_.end() && old->second == bytes) << "welcome.rtf changed";
            } else if (old == before_.end()) {
                EXPECT_TRUE(bytes && !name.contains('/') && name.endsWith(".txt"))
                    << "not a conversation log: " << name.toStdString();
            }
        }
        for (const auto& [path, bytes] : before_) {
            const QString name = path.mid(inside.size());
            if (!path.startsWith(inside) || kKeptFiles.contains(name) || name == "welcome.rtf" ||
                name == "ERRORLOG.TXT") {
                EXPECT_TRUE(after.contains(path)) << "removed: " << path.toStdString();
            }
        }
    }

    QStringList ErrorLogEntries() const {
        QStringList entries = ErrorLogMessages();
        entries.removeFirst(); // the earlier run's
        return entries;
    }

    // The log of a conversation that was sent `sent` ends with the right lines, as many as the
    // trimming leaves: all of them up to 501, otherwise at least the last 400.
    ::testing::AssertionResult HoldsLastLines(const QString& name, const QStringList& sent) {
        const QStringList log = LogLines(name);
        const qsizetype least = std::min<qsizetype>(sent.size(), TConversations::kLinesAfterCut);
        const qsizetype most = std::min<qsizetype>(sent.size(), TConversations::kMostLines + 1);
        if (log.size() >= least && log.size() <= most &&
            sent.mid(sent.size() - log.size()) == log) {
            return ::testing::AssertionSuccess();
        }
        auto failure = ::testing::AssertionFailure();
        failure << name.toStdString() << ": " << log.size() << " lines, of " << sent.size()
                << " sent";
        for (qsizetype i = 0; i < log.size(); ++i) {
            const QString wanted = sent.value(sent.size() - log.size() + i);
            if (log[i] != wanted) {
                failure << "; line " << i << " is \"" << log[i].left(80).toStdString()
                        << "\", wanted \"" << wanted.left(80).toStdString() << "\"";
                break;
            }
        }
        return failure;
    }

    FakeIrcServer server;
    std::string pending_;
    int syncs_ = 0;
    QString programFolder_;
    Tree before_;
};

// --- names ---

// Names no nickname or room should have, and names of files the program keeps.
const std::vector<std::string> kHostileNames = {
    "",
    "..",
    ".",
    "../../../../escaped",
    "/tmp/absolute",
    "a/b",
    "..\\..\\x",
    "\\",
    std::string("nul\0x", 5),
    "ctl\x01\x02\x1b[31m\x7f",
    "tab\there",
    std::string(400, 'n'),
    std::string(133, 'n') + std::string(267, 'm'),
    "Case",
    "case",
    "CASE",
    "ERRORLOG",
    "errorlog",
    "ERRORLOG.TXT",
    "config.ini",
    "servers.ini",
    "faves.ini",
    "config",
    "welcome",
    ".norvale-irc",
    "caf\xE9",
    "{\\rtf1\\ansi\\b}x\\par}",
};

QString FromWire(const std::string& bytes) {
    return textcodec::DecodeWireText(bytes);
}

// A log keeps no NUL character: the rich-text reader drops it.
QString AsLogged(QString text) {
    return text.remove(QChar(0));
}

std::vector<std::string> WithFileNamesOfOthers(std::vector<std::string> names) {
    // A name that is the very file name another conversation's log was given.
    for (const std::string& other : {std::string("a/b"), std::string(400, 'n'),
                                     std::string("ERRORLOG"), std::string("../x")}) {
        names.push_back(
            TConversationLogStore::SafeFileName(FromWire(other)).toUtf8().toStdString());
    }
    return names;
}

TEST_F(HostileServerTest, HostileNamesEachKeepALogOfTheirOwnInsideTheProgramFolder) {
    const std::vector<std::string> names = WithFileNamesOfOthers(kHostileNames);
    // Each private chat and each room gets its lines, a few rounds interleaved with the others.
    std::map<QString, QStringList> expected;
    // Room names that differ only in letter case are the room joined first.
    std::map<QString, QString> rooms;
    const auto room = [&](const std::string& name) {
        const QString wanted = "#" + FromWire(name);
        return rooms.emplace(panes::FoldNickname(wanted), wanted).first->second;
    };
    constexpr int kRounds = 3;
    for (const std::string& name : names) {
        Send(":me!u@h JOIN :#" + name);
        expected[room(name)] << "*** You have joined room #" + AsLogged(FromWire(name));
    }
    Flush();
    // A hostile room is shown while its lines arrive; a hostile private chat has a tab.
    form->OpenConversationTab(FromWire(".."));
    Click("#a/b");
    for (int round = 0; round < kRounds; ++round) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            const std::string& name = names[i];
            const QString text = QString("round %1 to %2").arg(round).arg(i);
            Send(":" + name + "!u@h PRIVMSG me :" + text.toStdString());
            Send(":bob!u@h PRIVMSG #" + name + " :" + text.toStdString());
            expected[FromWire(name)] << "<" + AsLogged(FromWire(name)) + "> " + text;
            expected[room(name)] << "<bob> " + text;
        }
        Flush();
    }
    for (const auto& [name, lines] : expected) {
        EXPECT_EQ(LogLines(name), lines) << name.toStdString();
        const QString path = form->LogStore().ConversationLogPath(name);
        EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(folder.Path()).absolutePath());
    }
    EXPECT_EQ(RoomPane(), expected["#a/b"]);
    Click("..");
    EXPECT_EQ(PrivatePane(), expected[".."]);
    EXPECT_EQ(ErrorLogEntries(), QStringList());
}

// --- texts ---

const QChar kMark(0x01); // frames a CTCP request

// Texts that look like RTF, or carry CTCP marks, control characters and bytes that are not
// UTF-8, and what the window makes of each.
struct TextCase {
    std::string wire;
    QString shown;
};
const std::vector<TextCase> kHostileTexts = {
    {"{\\rtf1\\ansi {\\b bold}\\par}", "{\\rtf1\\ansi {\\b bold}\\par}"},
    {"\\par }{ \\'41 \\u65? \\", "\\par }{ \\'41 \\u65? \\"},
    {"}}}}{{{{\\\\server\\share", "}}}}{{{{\\\\server\\share"},
    {"{\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt y}",
     "{\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt y}"},
    {"\x01VERSION\x01", "\x01VERSION\x01"},
    {"\x01\x01\x01", "\x01\x01\x01"},
    {"bell\x07 esc\x1b[1m del\x7f", "bell\x07 esc\x1b[1m del\x7f"},
    {"caf\xE9 \x80 \xFF", QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC \xC3\xBF")},
    {"cut \xF0\x9F\x98", QString::fromUtf8("cut \xC3\xB0\xC5\xB8\xCB\x9C")},
    {"caf\xC3\xA9 \xE2\x82\xAC", QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC")},
};

TEST_F(HostileServerTest, MarkupCtcpAndBadBytesInEveryTextReadBackAsSent) {
    std::map<QString, QStringList> expected;
    Send(":me!u@h JOIN :#shown");
    Send(":me!u@h JOIN :#stored");
    expected["#shown"] << "*** You have joined room #shown";
    expected["#stored"] << "*** You have joined room #stored";
    Flush();
    Click("#shown");
    form->OpenConversationTab("pat");
    form->StatusToolBtn->click();
    Click("#shown"); // the room pane shown, and pat's chat has a tab but is not shown

    // The same texts in nicknames too (a nickname ends at a blank), and in a host.
    const std::string host = "u@{\\b}\\par";
    int n = 0;
    for (const TextCase& text : kHostileTexts) {
        std::string nick = "n" + std::to_string(n++) + text.wire;
        std::replace(nick.begin(), nick.end(), ' ', '_');
        const QString who = FromWire(nick);
        const std::string& t = text.wire;
        const QString& s = text.shown;
        // An action is the text from the first blank on, without its first CTCP mark.
        QString action = " " + s + kMark;
        action.remove(action.indexOf(kMark), 1);
        // Any other text framed as a request is a request, or a reply when it comes as a
        // notice: it is answered or shown in the status view, never as a line of a chat.
        const bool request = s.startsWith(kMark);
        for (const char* room : {"#shown", "#stored"}) {
            const std::string r = room;
            Send(":" + nick + "!u@h JOIN " + r);
            Send(":" + nick + "!u@h PRIVMSG " + r + " :" + t);
            Send(":" + nick + "!u@h PRIVMSG " + r +
                 " :\x01"
                 "ACTION " +
                 t + "\x01");
            Send(":" + nick + "!u@h NOTICE " + r + " :" + t);
            Send(":" + nick + "!" + host + " NOTICE " + r + " :host");
            Send(":" + nick + "!u@h TOPIC " + r + " :" + t);
            Send(":op!u@h KICK " + r + " " + nick + " :" + t);
            Send(":" + nick + "!u@h PART " + r + " :" + t);
            expected[room] << "*** " + who + " has joined the room.";
            if (!request) {
                expected[room] << "<" + who + "> " + s;
            }
            expected[room] << "* " + who + " " + action;
            if (!request) {
                expected[room] << s + " (u@h)";
            }
            expected[room] << "host (" + FromWire(host) + ")"
                           << "*** Topic (" + who + ") " + s
                           << "*** " + who + " was Kicked by op (" + s + ")"
                           << "*** " + who + " has left the room.";
        }
        // A quit reaches the shown room while the quitter is listed there.
        Send(":" + nick + "!u@h JOIN #shown");
        Send(":" + nick + "!u@h QUIT :" + t);
        expected["#shown"] << "*** " + who + " has joined the room."
                           << "*** " + who + " has Quit. (" + s + ")";
        // Private lines: to pat, whose chat has a tab, and to the sender's own new chat.
        Send(":pat!u@h PRIVMSG me :" + t);
        Send(":pat!u@h NOTICE me :" + t);
        Send(":pat!u@h PRIVMSG me :\x01"
             "ACTION " +
             t + "\x01");
        if (!request) {
            expected["pat"] << "<pat> " + s << s + " (u@h)";
        }
        expected["pat"] << "* pat " + action;
        Send(":" + nick + "!u@h PRIVMSG me :" + t);
        if (!request) {
            expected[who] << "<" + who + "> " + s; // a request opens no chat
        }
    }
    Flush();

    for (const auto& [name, lines] : expected) {
        EXPECT_EQ(LogLines(name), lines) << name.toStdString();
    }
    EXPECT_EQ(RoomPane(), expected["#shown"]);
    // The status view got the topics as they were sent, markup and all.
    EXPECT_TRUE(StatusLines().contains("Topic: " + kHostileTexts.front().shown));
    EXPECT_EQ(ErrorLogEntries(), QStringList());
    // A flood of requests draws a few answers back, and nothing else.
    form->IdIRC1->SendLine("MARK");
    ASSERT_TRUE(WaitFor([&] {
        const std::vector<std::string> lines = server.Received().Lines();
        return std::find(lines.begin(), lines.end(), "MARK") != lines.end();
    }));
    std::size_t answers = 0;
    for (const std::string& line : server.Received().Lines()) {
        if (line.find('\x01') != std::string::npos) {
            ++answers;
            EXPECT_EQ(line.rfind("NOTICE ", 0), 0u) << line;
        }
    }
    EXPECT_GT(answers, 0u);
    EXPECT_LE(answers, TCtcpLimiter::kMostAnswers);
}

// --- long lines ---

TEST_F(HostileServerTest, LinesLongerThan16KBAreCutAndTheNextLineArrivesWhole) {
    constexpr qsizetype kMax = 16384;
    Send(":me!u@h JOIN :#shown");
    Send(":me!u@h JOIN :#stored");
    Flush();
    Click("#shown");
    std::map<QString, QStringList> expected = {{"#shown", {"*** You have joined room #shown"}},
                                               {"#stored", {"*** You have joined room #stored"}}};
    const std::string nickLong(kMax - 100, 'N');
    for (const qsizetype size : {kMax - 1, kMax, kMax + 1, 3 * kMax, 10 * kMax}) {
        for (const std::string target : {"#shown", "#stored", "me"}) {
            for (const std::string& nick : {std::string("bob"), nickLong}) {
                const std::string head = ":" + nick + "!u@h PRIVMSG " + target + " :";
                const std::string line =
                    head + std::string(std::max<qsizetype>(0, size - qsizetype(head.size())), 'x');
                Send(line);
                Send(":" + nick + "!u@h PRIVMSG " + target + " :after " + std::to_string(size));
                const QString name = target == "me" ? FromWire(nick) : FromWire(target);
                const QString kept = FromWire(line.substr(head.size(), kMax - head.size()));
                if (qsizetype(head.size()) < kMax) {
                    expected[name] << "<" + FromWire(nick) + "> " + kept;
                }
                expected[name] << "<" + FromWire(nick) + "> after " + QString::number(size);
            }
        }
    }
    // The server's whole line is one over-long nickname.
    Send(":" + std::string(10 * kMax, 'Z') + "!u@h PRIVMSG me :never seen");
    Send(":bob!u@h PRIVMSG #shown :still here");
    expected["#shown"] << "<bob> still here";
    Flush();
    for (const auto& [name, lines] : expected) {
        EXPECT_TRUE(HoldsLastLines(name, lines));
    }
    EXPECT_EQ(RoomPane(), LogLines("#shown"));
    EXPECT_EQ(ErrorLogEntries(), QStringList());
}

// --- floods ---

// A small deterministic generator, so a failing storm can be replayed.
class Dice {
public:
    explicit Dice(std::uint32_t seed) : state_(seed) {}
    int Roll(int sides) {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<int>((state_ >> 8) % static_cast<std::uint32_t>(sides));
    }

private:
    std::uint32_t state_;
};

TEST_F(HostileServerTest, TenThousandJoinsPartsNicksAndQuitsInOneBurst) {
    Send(":me!u@h JOIN :#busy");
    Send(":me!u@h JOIN :#quiet");
    Send(":me!u@h JOIN :#hidden");
    Flush();
    Click("#busy");
    std::map<QString, QStringList> sent = {{"#busy", {"*** You have joined room #busy"}},
                                           {"#quiet", {"*** You have joined room #quiet"}},
                                           {"#hidden", {"*** You have joined room #hidden"}}};
    std::set<QString> listed; // the shown room's list, as the lines so far leave it
    std::vector<std::string> people;
    for (int i = 0; i < 300; ++i) {
        people.push_back("u" + std::to_string(i));
    }
    Dice dice(12);
    constexpr int kLines = 10000;
    for (int i = 0; i < kLines; ++i) {
        std::string& who = people[static_cast<std::size_t>(dice.Roll(int(people.size())))];
        const QString nick = QString::fromStdString(who);
        const int kind = dice.Roll(10);
        // #quiet gets exactly 450 lines, #hidden (never shown) more than it keeps, #busy the
        // rest.
        const int where = dice.Roll(10);
        const QString room = where == 0 && sent["#quiet"].size() < 450 ? "#quiet"
                             : where == 1                              ? "#hidden"
                                                                       : "#busy";
        const std::string r = room.toStdString();
        if (kind < 4) {
            Send(":" + who + "!u@h JOIN :" + r);
            sent[room] << "*** " + nick + " has joined the room.";
            if (room == "#busy") {
                listed.insert(nick);
            }
        } else if (kind < 6) {
            Send(":" + who + "!u@h PART " + r + " :bye");
            sent[room] << "*** " + nick + " has left the room.";
            if (room == "#busy") {
                listed.erase(nick);
            }
        } else if (kind < 8) {
            const std::string renamed = "v" + std::to_string(i);
            Send(":" + who + "!u@h NICK :" + renamed);
            const QString now = QString::fromStdString(renamed);
            if (listed.erase(nick) > 0) {
                listed.insert(now);
                sent["#busy"] << "*** " + nick + " is now known as " + now;
            }
            who = renamed;
        } else {
            Send(":" + who + "!u@h QUIT :gone " + std::to_string(i));
            if (listed.erase(nick) > 0) {
                sent["#busy"] << "*** " + nick + " has Quit. (gone " + QString::number(i) + ")";
            }
        }
    }
    Flush(100000); // within the test runner's limit, on a busy machine

    ASSERT_EQ(sent["#quiet"].size(), 450);
    ASSERT_GT(sent["#hidden"].size(), 501);
    for (const auto& [room, lines] : sent) {
        EXPECT_TRUE(HoldsLastLines(room, lines));
    }
    EXPECT_EQ(RoomPane(), LogLines("#busy"));
    QStringList wanted(listed.begin(), listed.end());
    QStringList shown = UserList();
    wanted.sort();
    shown.sort();
    EXPECT_EQ(shown, wanted);
    EXPECT_EQ(ErrorLogEntries(), QStringList());
}

TEST_F(HostileServerTest, ClosingTheWindowInTheMiddleOfAFloodEndsAtOnce) {
    Send(":me!u@h JOIN :#flood");
    Flush();
    Click("#flood");
    std::string flood;
    for (int i = 0; i < 20000; ++i) {
        flood += ":bob!u@h PRIVMSG " + std::string(i % 3 == 0 ? "me" : "#flood") + " :line " +
                 std::to_string(i) + "\r\n";
    }
    std::thread sender([&] { server.SendRaw(flood); });
    const bool flooding = WaitWithoutPause(
        [&] { return richtext::LineCount(*form->RoomFrame1->OutputArea->document()) > 100; },
        20000);
    QElapsedTimer closing;
    closing.start();
    form->GoDisconnect();
    form.reset(); // with the rest of the flood still on its way
    const qint64 took = closing.elapsed();
    server.CloseClient();
    sender.join();
    EXPECT_TRUE(flooding);
    EXPECT_LT(took, 2000);
}

TEST_F(HostileServerTest, ModeLinesWithFiveThousandParametersOrLetters) {
    Send(":me!u@h JOIN :#m");
    Flush();
    Click("#m");
    QStringList words;
    for (int i = 0; i < 5000; ++i) {
        words << QString("%1%2").arg(QChar('a' + i % 26)).arg(QChar('a' + i / 26 % 26));
    }
    const QString many = words.join(' ');
    const std::string letters = "+" + std::string(2500, 'v') + std::string(2500, 'o');
    const std::string markup = "{\\b} \\par } { \\";
    struct Line {
        std::string room, modes, parameters;
    };
    const Line lines[] = {
        {"#m", "+o", many.toStdString()},
        {"#m", letters, "bob"},
        {"#m", "-" + std::string(5000, 'b'), markup},
        {"#other", "+o", many.toStdString()},
        {"#other", letters, ":bob"},
    };
    std::map<QString, QStringList> sent = {{"#m", {"*** You have joined room #m"}}};
    for (const Line& line : lines) {
        Send(":op!u@h MODE " + line.room + " " + line.modes + " " + line.parameters);
        QString nickname = QString::fromStdString(line.parameters);
        if (nickname.startsWith(':')) {
            nickname.remove(0, 1);
        }
        sent[QString::fromStdString(line.room)]
            << "*** Mode changed for " + nickname + " " + QString::fromStdString(line.modes);
    }
    // A user's own modes, 5000 of them, reach no room.
    Send(":me!u@h MODE me +" + std::string(5000, 'i'));
    Flush();
    EXPECT_TRUE(HoldsLastLines("#m", sent["#m"]));
    // A room without a tab keeps no log; its lines are in the status view.
    EXPECT_FALSE(QFile::exists(form->LogStore().ConversationLogPath("#other")));
    const QStringList status = StatusLines();
    for (const QString& line : sent["#other"]) {
        EXPECT_TRUE(status.contains("[#other] " + line)) << line.left(80).toStdString();
    }
    QStringList list = UserList();
    list.sort();
    EXPECT_EQ(list, (QStringList{"@" + many, "@bob", QString::fromStdString(markup)}));
    EXPECT_EQ(ErrorLogEntries(), QStringList());
}

// Lines for rooms the user has no tab for: each would start a log, so they go to the status
// view, a few a second, and the rest are counted there.
TEST_F(HostileServerTest, LinesForRoomsWithoutATabMakeNoFilesAndAFewStatusLines) {
    Send(":me!u@h JOIN :#known");
    Send(":bob!u@h PRIVMSG #gone :hello");
    Send(":bob!u@h NOTICE #gone :psst");
    Send(":bob!u@h KICK #gone carol :out");
    Send(":bob!u@h TOPIC #gone :new topic");
    Flush();
    const QStringList few = StatusLines();
    for (const QString line : {"[#gone] <bob> hello", "[#gone] *** carol was Kicked by bob (out)",
                               "[#gone] *** Topic (bob) new topic"}) {
        EXPECT_EQ(few.count(line), 1) << line.toStdString();
    }
    EXPECT_EQ(few.filter(QRegularExpression("^\\[#gone\\] psst \\(")).size(), 1);
    EXPECT_EQ(few.filter("Kicked").size(), 1); // each event once
    EXPECT_EQ(few.filter("Room Topic").size(), 0);

    constexpr int kFlood = 2000;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < kFlood; ++i) {
        Send(":op!u@h MODE #r" + std::to_string(i) + " +o carol");
    }
    Send(":op!u@h MODE #known +v dave");
    Flush();
    // Every line of the flood is either shown or counted, once the count has been told.
    const QString droppedNote = QStringLiteral("*** Lines not shown for rooms you are not in: ");
    qsizetype shown = 0;
    qsizetype dropped = 0;
    const bool accounted = WaitWithoutPause(
        [&] {
            const QStringList status = StatusLines();
            shown = status
                        .filter(QRegularExpression("^\\[#r\\d+\\] \\*\\*\\* Mode changed for "
                                                   "carol \\+o$"))
                        .size();
            dropped = 0;
            for (const QString& line : status.filter(droppedNote)) {
                dropped += line.mid(droppedNote.size()).toLongLong();
            }
            return shown + dropped == kFlood;
        },
        20000);
    EXPECT_TRUE(accounted) << shown << " shown and " << dropped << " dropped of " << kFlood;
    // At most a few each second the flood took.
    EXPECT_LE(shown,
              TStrayRoomLines::kMostLines * (clock.elapsed() / TStrayRoomLines::kWindowMs + 1));
    EXPECT_GT(dropped, 0);
    EXPECT_EQ(LogLines("#known"),
              (QStringList{"*** You have joined room #known", "*** Mode changed for dave +v"}));
    EXPECT_EQ(folder.Files(), (QStringList{"#known.txt", "ERRORLOG.TXT", "config.ini", "faves.ini",
                                           "servers.ini", "welcome.rtf"}));
    EXPECT_EQ(ErrorLogEntries(), QStringList());
}

TEST_F(HostileServerTest, AFloodOfNewSendersOpensNoMoreThanTheLimitOfPrivateChats) {
    const int most = form->OptionsForm()->Settings().Number("MostPrivateChats");
    ASSERT_EQ(most, 50); // the default
    const int senders = most + 20;
    for (int i = 0; i < senders; ++i) {
        Send(":p" + std::to_string(i) + "!u@h PRIVMSG me :hello " + std::to_string(i));
    }
    Flush();
    QStringList logs;
    for (int i = 0; i < most; ++i) {
        logs << "p" + QString::number(i) + ".txt";
    }
    logs << "ERRORLOG.TXT"
         << "config.ini"
         << "faves.ini"
         << "servers.ini"
         << "welcome.rtf";
    logs.sort();
    EXPECT_EQ(folder.Files(), logs);
    EXPECT_EQ(form->Conversations().CountOpenedByOthers(), most);
    const QStringList status = StatusLines();
    for (int i = most; i < senders; ++i) {
        const QString who = "p" + QString::number(i);
        EXPECT_EQ(status.count("<" + who + "> hello " + QString::number(i)), 1) << i;
        EXPECT_TRUE(status.contains(
            "*** Private chat limit reached (50): no private chat opened for " + who))
            << i;
        EXPECT_EQ(form->FindConversationTab(who), nullptr) << i;
    }
    EXPECT_EQ(ErrorLogEntries(), QStringList());
}

// --- markup in names ---

// A text that a widget would read as markup shows none of its own: an image tag in it is
// escaped, never left to be drawn.
::testing::AssertionResult ShowsNoMarkup(const QString& where, const QString& text,
                                         Qt::TextFormat format) {
    const bool rich =
        format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text));
    if (rich && text.contains("<img", Qt::CaseInsensitive)) {
        return ::testing::AssertionFailure()
               << where.toStdString() << " reads as markup: " << text.left(120).toStdString();
    }
    return ::testing::AssertionSuccess();
}

// Every label's text and every tooltip of the window, its menus and any tooltip shown.
void ExpectNoMarkupShown(QWidget& window) {
    QList<QWidget*> widgets = window.findChildren<QWidget*>();
    widgets << &window;
    for (QWidget* widget : widgets) {
        const QString name = widget->objectName() + " (" + widget->metaObject()->className() + ")";
        EXPECT_TRUE(ShowsNoMarkup(name + " tooltip", widget->toolTip(), Qt::AutoText));
        if (const auto* label = qobject_cast<QLabel*>(widget)) {
            EXPECT_TRUE(ShowsNoMarkup(name, label->text(), label->textFormat()));
        }
    }
    if (QToolTip::isVisible()) {
        EXPECT_TRUE(ShowsNoMarkup("shown tooltip", QToolTip::text(), Qt::AutoText));
    }
}

// An image tag from /dev/zero as a room's name and as people's nicknames: each tab, label, hint
// and tooltip shows the characters as they came, on hover and after a click, and only logs are
// written.
TEST_F(HostileServerTest, AnImageTagAsARoomNameAndAsNicknamesStaysPlainText) {
    const std::string tag = "<img src=/dev/zero>";
    const std::string tight = "<img/src=/dev/zero>"; // no blank: fits a message's sender
    const QString room = "#" + FromWire(tag);
    Send(":me!u@h JOIN :" + room.toStdString());
    Send(":" + tight + "!u@h JOIN :" + room.toStdString());
    Send(":" + tight + "!u@h PRIVMSG me :" + tag);
    Send(":bob!u@h PRIVMSG me :soon renamed");
    Send(":bob!u@h NICK :" + tag); // a nickname with a blank, as the server renames
    Flush();

    for (const QString& name : {room, FromWire(tight), FromWire(tag)}) {
        QToolButton* tab = TabButton(name);
        ASSERT_NE(tab, nullptr) << name.toStdString();
        // Hovered: the tooltip, and the hint in the status bar.
        QTest::mouseMove(tab);
        QHelpEvent hover(QEvent::ToolTip, tab->rect().center(),
                         tab->mapToGlobal(tab->rect().center()));
        QApplication::sendEvent(tab, &hover);
        EXPECT_TRUE(QToolTip::isVisible());
        ExpectNoMarkupShown(*form);
        // The whole name, in the words of the tab's kind of hint, as plain text.
        QStringList plain;
        for (const QString& hint : {"Switch to: " + name, "Switch to " + name}) {
            plain << hint << Qt::convertFromPlainText(hint, Qt::WhiteSpaceNoWrap);
        }
        EXPECT_TRUE(plain.contains(tab->toolTip())) << tab->toolTip().toStdString();
        EXPECT_TRUE(plain.contains(tab->statusTip())) << tab->statusTip().toStdString();
        ExpectNoMarkupShown(*form);
        tab->click();
        EXPECT_EQ(form->StatusPanels[2]->text(), name);
        ExpectNoMarkupShown(*form);
    }
    Click(room);
    EXPECT_EQ(form->RoomFrame1->Username->text(), room);
    EXPECT_EQ(RoomPane(), (QStringList{"*** You have joined room " + room,
                                       "*** " + FromWire(tight) + " has joined the room."}));
    Click(FromWire(tight));
    EXPECT_EQ(PrivatePane(), QStringList{"<" + FromWire(tight) + "> " + FromWire(tag)});
    ExpectNothingEscaped();
    EXPECT_EQ(ErrorLogEntries(), QStringList());
}

// --- nickname storms ---

template <typename Row> std::vector<QString> Captions(const Row& row) {
    std::vector<QString> captions;
    for (const auto& tab : row) {
        captions.push_back(tab.caption);
    }
    return captions;
}

QString Joined(const QString& from, const QString& into) {
    return "*** " + from + " is now known as " + into + "; the chat with " + from + " follows.";
}

TEST_F(HostileServerTest, ARenameOntoAChatThatExistsJoinsItAndACycleBringsTheLogBack) {
    for (const char* nick : {"ann", "bob", "eve", "kim"}) {
        Send(std::string(":") + nick + "!u@h PRIVMSG me :from " + nick);
    }
    Send(":dan!u@h NOTICE me :dan has a log but no tab");
    Flush();
    form->OpenConversationTab("kim");

    Send(":ann!u@h NICK :bob");    // onto a chat with a tab and a log
    Send(":bob!u@h NICK :dan");    // the joined chat, onto a log without a tab
    for (int i = 0; i < 50; ++i) { // eve and fay, back and forth
        Send(":eve!u@h NICK :fay");
        Send(":fay!u@h PRIVMSG me :as fay " + std::to_string(i));
        Send(":fay!u@h NICK :eve");
    }
    Send(":kim!u@h NICK :lee"); // the shown chat
    Send(":lee!u@h PRIVMSG me :as lee");
    Flush();

    EXPECT_FALSE(QFile::exists(form->LogStore().ConversationLogPath("ann")));
    EXPECT_FALSE(QFile::exists(form->LogStore().ConversationLogPath("bob")));
    EXPECT_EQ(LogLines("dan"),
              (QStringList{"dan has a log but no tab (u@h)", Joined("bob", "dan"), "<bob> from bob",
                           Joined("ann", "bob"), "<ann> from ann"}));
    QStringList eve = {"<eve> from eve"};
    for (int i = 0; i < 50; ++i) {
        eve << "<fay> as fay " + QString::number(i);
    }
    EXPECT_EQ(LogLines("eve"), eve);
    EXPECT_FALSE(QFile::exists(form->LogStore().ConversationLogPath("fay")));
    EXPECT_EQ(LogLines("lee"), (QStringList{"<kim> from kim", "<lee> as lee"}));
    EXPECT_EQ(PrivatePane(), QStringList{"<kim> from kim"}); // until the tab is clicked
    EXPECT_EQ(Captions(TabRow()), (std::vector<QString>{"lee", "eve", "dan", "Status"}));
    Click("lee");
    EXPECT_EQ(PrivatePane(), (QStringList{"<kim> from kim", "<lee> as lee"}));

    // The shown chat joins another: the pane shows the joined chat, and one tab is left.
    Send(":lee!u@h NICK :eve");
    Send(":eve!u@h PRIVMSG me :after");
    Flush();
    eve << Joined("lee", "eve") << "<kim> from kim"
        << "<lee> as lee"
        << "<eve> after";
    EXPECT_EQ(form->PrivateFrame1->Username->text(), "eve");
    EXPECT_EQ(PrivatePane(), eve);
    EXPECT_EQ(LogLines("eve"), eve);
    EXPECT_EQ(Captions(TabRow()), (std::vector<QString>{"eve", "dan", "Status"}));
    EXPECT_FALSE(QFile::exists(form->LogStore().ConversationLogPath("lee")));

    // Closing one chat takes no other chat's lines along.
    form->CloseBtnClick();
    EXPECT_EQ(LogLines("dan").size(), 5);
    EXPECT_EQ(ErrorLogEntries(), QStringList());
}

// A server may send a room's name as a nickname: such a sender never writes into the room.
TEST_F(HostileServerTest, SendersNamedLikeRoomsNeverWriteIntoARoom) {
    Send(":me!u@h JOIN :#room");
    Send(":me!u@h JOIN :&ops");
    Send(":carol!u@h PRIVMSG me :hi");
    Flush();
    Click("#room");
    Send(":#room!u@h PRIVMSG me :fake");
    Send(":#room!u@h NOTICE me :fake notice");
    Send(":&ops!u@h PRIVMSG me :fake ops");
    Send(":irc.test 301 me #room :gone");
    Send(":carol!u@h NICK :#room"); // a chat never turns into a room
    Send(":#room!u@h NICK :dave");  // nor a room into a chat
    Send(":&ops!u@h NICK :#room");
    Send(":bob!u@h PRIVMSG &ops :in ops"); // "&" begins a room's name too
    Flush();

    EXPECT_EQ(LogLines("#room"), QStringList{"*** You have joined room #room"});
    EXPECT_EQ(RoomPane(), LogLines("#room"));
    EXPECT_EQ(LogLines("&ops"), (QStringList{"*** You have joined room &ops", "<bob> in ops"}));
    EXPECT_EQ(LogLines("carol"), QStringList{"<carol> hi"});
    EXPECT_EQ(Captions(TabRow()), (std::vector<QString>{"carol", "&ops", "#room", "Status"}));
    const QStringList status = StatusLines();
    for (const char* line :
         {"*** Message From #room: fake", "*** Notice From #room: fake notice",
          "*** Message From &ops: fake ops", "*** carol is now known as #room"}) {
        EXPECT_TRUE(status.contains(line)) << line;
    }
    Click("&ops");
    EXPECT_TRUE(form->RoomFrame1->isVisible());
    EXPECT_EQ(RoomPane(), LogLines("&ops"));
    EXPECT_EQ(ErrorLogEntries(), QStringList());
}

// "#Room" is the room "#room": its lines reach the tab the user reads, shown or not.
TEST_F(HostileServerTest, ARoomNamedInAnotherLetterCaseIsTheSameRoom) {
    Send(":me!u@h JOIN :#room");
    Send(":me!u@h JOIN :#Side");
    Flush();
    Click("#room");
    Send(":bob!u@h PRIVMSG #ROOM :upper");
    Send(":bob!u@h NOTICE #Room :notice");
    Send(":bob!u@h JOIN #Room");
    Send(":me!u@h JOIN :#ROOM");
    Send(":op!u@h TOPIC #rOOM :news");
    Send(":bob!u@h PRIVMSG #side :to side");
    Flush();

    const QStringList room = {"*** You have joined room #room",
                              "<bob> upper",
                              "notice (u@h)",
                              "*** bob has joined the room.",
                              "*** You have joined room #ROOM",
                              "*** Topic (op) news"};
    EXPECT_EQ(RoomPane(), room);
    EXPECT_EQ(LogLines("#room"), room);
    EXPECT_EQ(UserList(), QStringList{"bob"});
    EXPECT_EQ(LogLines("#Side"), (QStringList{"*** You have joined room #Side", "<bob> to side"}));
    EXPECT_EQ(Captions(TabRow()), (std::vector<QString>{"#Side", "#room", "Status"}));
    QStringList logs = folder.Files().filter(".txt");
    logs.removeAll("ERRORLOG.TXT");
    EXPECT_EQ(logs, (QStringList{"#Side.txt", "#room.txt"}));
    EXPECT_EQ(ErrorLogEntries(), QStringList());
}

// A storm of renames among names that collide, differ in case or are no file names at all,
// with private lines in between. What each log should hold follows from the rules: a rename
// moves the tab of the old name and its log, and a chat renamed onto a name that has a tab or a
// log already joins it.
TEST_F(HostileServerTest, NicknameStormsNeverLetOneLogReplaceAnother) {
    const std::vector<std::string> pool = {"A", "a", "B",        "b", "../a", "a/b",
                                           "C", "c", "ERRORLOG", "D", "E",    "F"};
    std::vector<std::string> pool2 = pool;
    pool2.push_back(TConversationLogStore::SafeFileName("a/b").toStdString());
    std::map<QString, QStringList> logs; // by conversation name: the lines its log holds
    std::vector<QString> tabs;           // captions, newest last
    const int mostChats = form->OptionsForm()->Settings().Number("MostPrivateChats");
    const auto findTab = [&](const QString& name) {
        return std::find(tabs.rbegin(), tabs.rend(), name);
    };
    // A log is cut as the program cuts it: before a line is added to more than kMostLines, and
    // when two joined logs hold more.
    const auto cut = [](QStringList& log) {
        if (log.size() > TConversations::kMostLines) {
            log = log.mid(log.size() - TConversations::kLinesAfterCut);
        }
    };
    const auto append = [&](QStringList& log, const QString& line) {
        cut(log);
        log << line;
    };
    Dice dice(7);
    for (int i = 0; i < 1500; ++i) {
        const std::string from = pool2[std::size_t(dice.Roll(int(pool2.size())))];
        const QString f = FromWire(from);
        const QString text = "line " + QString::number(i);
        switch (dice.Roll(3)) {
        case 0: {
            Send(":" + from + "!u@h PRIVMSG me :" + text.toStdString());
            if (findTab(f) == tabs.rend()) {
                if (tabs.size() >= std::size_t(mostChats)) {
                    break; // past the limit of private chats: the status view shows it
                }
                tabs.push_back(f);
            }
            append(logs[f], "<" + f + "> " + text);
            break;
        }
        case 1:
            Send(":" + from + "!u@h NOTICE me :" + text.toStdString());
            append(logs[f], text + " (u@h)");
            break;
        default: {
            const std::string to = pool2[std::size_t(dice.Roll(int(pool2.size())))];
            const QString t = FromWire(to);
            Send(":" + from + "!u@h NICK :" + to);
            const auto tab = findTab(f);
            if (tab == tabs.rend() || f == t) {
                break;
            }
            const bool tabOfNewName = findTab(t) != tabs.rend();
            if (logs.contains(f)) {
                const bool joins = tabOfNewName || logs.contains(t);
                if (joins) {
                    logs[t] << Joined(f, t);
                }
                logs[t] << logs[f];
                if (joins) {
                    cut(logs[t]);
                }
                logs.erase(f);
            }
            if (tabOfNewName) {
                tabs.erase(std::next(tab).base());
            } else {
                *tab = t;
            }
            break;
        }
        }
    }
    Flush(60000);

    for (const auto& [name, lines] : logs) {
        EXPECT_EQ(LogLines(name), lines) << name.toStdString();
    }
    // No log besides these.
    QStringList files;
    for (const auto& entry : logs) {
        files << QFileInfo(form->LogStore().ConversationLogPath(entry.first)).fileName();
    }
    for (const QString& file : folder.Files()) {
        if (file.endsWith(".txt")) {
            EXPECT_TRUE(files.contains(file)) << file.toStdString();
        }
    }
    // No two tabs share a caption.
    std::vector<QString> captions = Captions(TabRow());
    std::sort(captions.begin(), captions.end());
    EXPECT_EQ(std::adjacent_find(captions.begin(), captions.end()), captions.end());
    EXPECT_EQ(ErrorLogEntries(), QStringList());
}

} // namespace
