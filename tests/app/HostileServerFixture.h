#pragma once
// The hostile-server fixture: a malicious server against the real window. Every line arrives
// over a socket from the fake server and goes through the engine, the hand-off to the window and
// the handlers. After each case nothing was written outside the program folder, the settings and
// server lists are as they were, the error log only grew, and every conversation ends with the
// lines it was sent.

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
        ASSERT_EQ(form->Net().CurrentNickname, "me");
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
        form->Net().Conversations().FlushLogs();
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

    // Sets a switch of the settings for this case: the settings file then holds it, and the
    // checks at the end take the file as it is now.
    void SetSwitchForThisCase(const char* key, bool on) {
        form->OptionsForm()->Settings().SetSwitch(key, on);
        before_ = ListTree(Root());
    }

    // Every line the server has received, once the window's own writes so far have arrived.
    std::vector<std::string> WireLines() {
        const std::string marker = "PING :wire " + std::to_string(++syncs_);
        form->Net().IdIRC1->SendLine(marker);
        EXPECT_TRUE(server.Received().WaitForLine(marker)) << marker;
        return server.Received().Lines();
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

QString FromWire(const std::string& bytes) {
    return textcodec::DecodeWireText(bytes);
}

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

} // namespace
