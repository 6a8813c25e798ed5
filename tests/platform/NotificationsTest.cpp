// Desktop notifications: the pace per conversation, the texts, and the freedesktop service over
// D-Bus, proven against a real notification server (dunst) on a private session bus.

#include "FreedesktopNotifier.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <QVariantMap>
#include <gtest/gtest.h>
#include <memory>

using platform::DesktopNotifier;
using platform::Notification;
using platform::TFreedesktopNotifier;

namespace {

// Records instead of showing, so the pacing in DesktopNotifier::Notify can be checked without any
// bus, with time read through the injected clock.
class RecordingNotifier : public DesktopNotifier {
public:
    explicit RecordingNotifier(Clock now) : DesktopNotifier(std::move(now)) {}
    QList<Notification> shown;

protected:
    void Show(const Notification& notification) override { shown.append(notification); }
};

// Worked through: the first line is shown at 1000. At 5999 the same room is refused. A different
// room, or the same room name on another network, passes, because the pace is kept per network and
// conversation. At 6000, exactly 5000 ms after the first, the room passes again and restarts its
// window, so an immediate repeat is refused.
TEST(Notifications, AtMostOnePerConversationEveryFiveSeconds) {
    qint64 now = 1000;
    RecordingNotifier notifier([&now] { return now; });
    const Notification room{"Libera", "#norvale", "bob", "hi"};
    const Notification other{"Libera", "#other", "bob", "hi"};
    const Notification elsewhere{"OFTC", "#norvale", "bob", "hi"};

    EXPECT_TRUE(notifier.Notify(room));
    now += 4999;
    EXPECT_FALSE(notifier.Notify(room));
    EXPECT_TRUE(notifier.Notify(other));
    EXPECT_TRUE(notifier.Notify(elsewhere)); // the same name on another network
    now += 1;
    EXPECT_TRUE(notifier.Notify(room));
    EXPECT_FALSE(notifier.Notify(room));
    ASSERT_EQ(notifier.shown.size(), 4);
    // shown keeps call order, so index 2 is the third line let through, the OFTC one.
    EXPECT_EQ(notifier.shown[2].network, "OFTC");
}

// The title is "conversation - network", and the body puts the sender in angle brackets before the
// line. With markup on, <, >, & and " are turned into entities.
TEST(Notifications, TitleAndBodyArePlainBoundedAndEscapedForMarkup) {
    const Notification mention{"Libera", "#norvale", "bob", "a <b>bold</b> & \"odd\" line"};
    EXPECT_EQ(TFreedesktopNotifier::Title(mention), "#norvale - Libera");
    EXPECT_EQ(TFreedesktopNotifier::Body(mention, false), "<bob> a <b>bold</b> & \"odd\" line");
    EXPECT_EQ(TFreedesktopNotifier::Body(mention, true),
              "&lt;bob&gt; a &lt;b&gt;bold&lt;/b&gt; &amp; &quot;odd&quot; line");

    // Formatting codes and line breaks are blanks; a long line is cut with an ellipsis, never
    // inside a character.
    const Notification action{"Libera", "bob", "", "* bob \x02waves\x02\r\nhello"};
    EXPECT_EQ(TFreedesktopNotifier::Body(action, false), "* bob waves hello");
    const QString face = QString::fromUtf8("\xF0\x9F\x98\x80"); // two UTF-16 units
    // Cut before the emoji: 198 'x' plus its two-unit surrogate pair would end at unit 200, and
    // the pair is not split. The body is therefore 198 'x' and one ellipsis, 199 units.
    const Notification longLine{"Libera", "bob", "", QString(198, u'x') + face + "tail"};
    const QString body = TFreedesktopNotifier::Body(longLine, false);
    EXPECT_EQ(body, QString(198, u'x') + u'\u2026');
    // A 300-character network name gets the title cut to exactly kLongestTitle units.
    EXPECT_EQ(TFreedesktopNotifier::Title({QString(300, u'n'), "#r", "", ""}).size(),
              TFreedesktopNotifier::kLongestTitle);
}

// The fallback handler runs before Notify returns, since the count is checked with no event-loop
// wait.
TEST(Notifications, NoBusAtAllIsUnansweredAtOnce) {
    const QDBusConnection nowhere =
        QDBusConnection::connectToBus("unix:path=/nonexistent/bus", "norvale-test-nowhere");
    ASSERT_FALSE(nowhere.isConnected());
    TFreedesktopNotifier notifier(nowhere, [] { return qint64(0); });
    QList<Notification> unanswered;
    notifier.SetHandlers({}, [&](const Notification& n) { unanswered.append(n); });
    notifier.Notify({"Libera", "bob", "bob", "hello"});
    ASSERT_EQ(unanswered.size(), 1);
    EXPECT_EQ(unanswered[0].line, "hello");
    // Releasing the named connection frees the name for any later test in the same process.
    QDBusConnection::disconnectFromBus("norvale-test-nowhere");
}

// A session bus of the test's own, with no services but those the test starts.
class PrivateBus : public ::testing::Test {
protected:
    // GTEST_SKIP inside SetUp skips the test body, so a machine without these tools reports a
    // skip, not a failure.
    void SetUp() override {
        for (const char* program : {"dbus-daemon", "dunst", "dunstctl", "Xvfb"}) {
            if (QStandardPaths::findExecutable(program).isEmpty()) {
                GTEST_SKIP() << program << " is not installed";
            }
        }
        ASSERT_TRUE(dir.isValid());
        QFile config(dir.filePath("bus.conf"));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        // The daemon listens on a socket in the test's own temporary directory. The policy lets
        // any client send anywhere and own any name, so dunst can take the notification service
        // name.
        config.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                     "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                     "<busconfig><type>session</type><listen>unix:dir=" +
                     dir.path().toUtf8() +
                     "</listen><policy context=\"default\"><allow send_destination=\"*\" "
                     "eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow own=\"*\"/>"
                     "</policy></busconfig>\n");
        config.close();
        // With --print-address=1 the daemon writes its address as the first stdout line, which
        // becomes the address every later Start passes on.
        Start(daemon, "dbus-daemon",
              {"--nofork", "--print-address=1", "--config-file=" + config.fileName()});
        ASSERT_TRUE(daemon.waitForReadyRead(10000)) << daemon.readAllStandardError().data();
        address = QString::fromUtf8(daemon.readLine()).trimmed();
        // A fresh connection name per test keeps Qt from reusing a named connection left from an
        // earlier test.
        busName = "norvale-test-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
        bus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, busName));
        ASSERT_TRUE(bus->isConnected());
        // The clock reads the member now, so tests move time forward just by adding to it.
        notifier = std::make_unique<TFreedesktopNotifier>(*bus, [this] { return now; });
        notifier->SetHandlers(
            [this](const QString& network, const QString& conversation) {
                opened.append(network + " " + conversation);
            },
            [this](const Notification& n) { unanswered.append(n); });
    }

    // The notifier is destroyed before the connection it was built on, and that connection is
    // dropped before its name is released. Processes stop in the reverse order of starting. Each
    // gets five seconds to end after terminate before being killed.
    void TearDown() override {
        notifier.reset();
        bus.reset();
        QDBusConnection::disconnectFromBus(busName);
        for (QProcess* process : {&dunst, &display, &daemon}) {
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                if (!process->waitForFinished(5000)) {
                    process->kill();
                    process->waitForFinished(5000);
                }
            }
        }
    }

    void Start(QProcess& process, const QString& program, const QStringList& arguments) {
        // The daemon itself is started while address and displayName are still empty. Every later
        // child, dunstctl included, inherits the private bus and virtual display instead of the
        // user's own.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DBUS_SESSION_BUS_ADDRESS", address);
        environment.insert("DISPLAY", displayName);
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        ASSERT_TRUE(process.waitForStarted(10000)) << program.toStdString();
    }

    // A virtual X display, and dunst on it printing every notification it shows.
    void StartDunst() {
        Start(display, "Xvfb",
              {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "800x600x24"});
        ASSERT_TRUE(display.waitForReadyRead(10000)) << display.readAllStandardError().data();
        displayName = ":" + QString::fromUtf8(display.readLine()).trimmed();
        QFile config(dir.filePath("dunstrc"));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        // Full markup makes dunst interpret the body, so text escaped by the notifier shows as
        // literal characters.
        config.write("[global]\n    markup = full\n");
        config.close();
        // Merging the channels lets the -print output reach readAll whichever stream dunst writes
        // it to.
        dunst.setProcessChannelMode(QProcess::MergedChannels);
        Start(dunst, "dunst", {"-conf", config.fileName(), "-print"});
        // Until dunst owns the service name, a notification would go straight to the fallback.
        QTRY_VERIFY_WITH_TIMEOUT(
            bus->interface()->isServiceRegistered("org.freedesktop.Notifications").value(), 15000);
    }

    // Runs dunstctl against the private bus and display.
    void Dunstctl(const QStringList& arguments) {
        QProcess control;
        Start(control, "dunstctl", arguments);
        ASSERT_TRUE(control.waitForFinished(10000));
        EXPECT_EQ(control.exitCode(), 0) << control.readAllStandardError().data();
    }

    QTemporaryDir dir{QDir::tempPath() + "/norvale-bus-XXXXXX"}; // a bus address without blanks
    QProcess daemon;
    QProcess display;
    QProcess dunst;
    QString address;
    QString displayName;
    QString busName;
    std::unique_ptr<QDBusConnection> bus;
    // The clock starts at zero for every test.
    qint64 now = 0;
    std::unique_ptr<TFreedesktopNotifier> notifier;
    QStringList opened;
    QList<Notification> unanswered;
    // readAll drains dunst's output, so each poll appends here and later checks still see earlier
    // output.
    QByteArray printed; // what dunst printed so far
};

TEST_F(PrivateBus, DunstShowsTheMentionAndItsActionOpensTheConversation) {
    StartDunst();
    notifier->Notify({"Libera", "#norvale", "bob", "norvale: see <b>this</b> & that"});
    // The += sits inside the retried expression, so each retry adds output that arrived while QTRY
    // ran the event loop.
    QTRY_VERIFY_WITH_TIMEOUT((printed += dunst.readAll()).contains("body:"), 15000);
    EXPECT_TRUE(printed.contains("appname: 'Norvale IRC'")) << printed.data();
    EXPECT_TRUE(printed.contains("summary: '#norvale - Libera'")) << printed.data();
    // dunst reads markup: the server's text arrives escaped, and shows as it was written.
    EXPECT_TRUE(
        printed.contains("body: '&lt;bob&gt; norvale: see &lt;b&gt;this&lt;/b&gt; &amp; that'"))
        << printed.data();
    EXPECT_TRUE(printed.contains("\"default\": \"Open\"")) << printed.data();
    EXPECT_TRUE(unanswered.isEmpty());

    // Within five seconds a second line of the same room is not shown; another room's is.
    now += 1000;
    notifier->Notify({"Libera", "#norvale", "bob", "again"});
    notifier->Notify({"Libera", "carol", "carol", "private hello"});
    QTRY_VERIFY_WITH_TIMEOUT((printed += dunst.readAll()).contains("private hello"), 15000);
    EXPECT_FALSE(printed.contains("again"));

    // Choosing a notification (its default action) opens its conversation.
    Dunstctl({"action", "0"});
    QTRY_VERIFY_WITH_TIMEOUT(!opened.isEmpty(), 15000);
    // The action may reach either shown notification, so either conversation is accepted.
    EXPECT_TRUE(opened[0] == "Libera #norvale" || opened[0] == "Libera carol")
        << opened[0].toStdString();
}

// Without StartDunst nobody owns the notification service. The fallback here comes after a D-Bus
// round trip, so it is awaited, not checked at once.
TEST_F(PrivateBus, NoNotificationServiceGoesToTheFallback) {
    notifier->Notify({"Libera", "bob", "bob", "are you there?"});
    QTRY_COMPARE_WITH_TIMEOUT(unanswered.size(), 1, 15000);
    EXPECT_EQ(unanswered[0].conversation, "bob");
    EXPECT_EQ(unanswered[0].line, "are you there?");

    // A service started later is found by the next notification.
    StartDunst();
    // Moving a full pace forward keeps the pace from holding back the second line, whether or not
    // the unanswered first one counted toward it.
    now += DesktopNotifier::kPaceMs;
    notifier->Notify({"Libera", "bob", "bob", "still there?"});
    QTRY_VERIFY_WITH_TIMEOUT((printed += dunst.readAll()).contains("still there?"), 15000);
    // The count stays at one: the second line went to dunst, not to the fallback.
    EXPECT_EQ(unanswered.size(), 1);
}

} // namespace
