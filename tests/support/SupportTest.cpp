// The test peers themselves: deadlines, the fake server's script and the ngircd fixture.
#include "FakeIrcServer.h"
#include "LineRecorder.h"
#include "NgircdServer.h"
#include "RawIrcClient.h"
#include "TestCertificates.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <thread>

using namespace norvale::test;

namespace {

TEST(LineRecorder, WaitsUntilALineArrivesOrTheDeadline) {
    LineRecorder recorder;
    const auto start = std::chrono::steady_clock::now();
    // Nothing is ever added, so the wait must use up its full 50 ms before it returns false.
    EXPECT_FALSE(recorder.WaitForLine("never", 50ms));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms);

    std::thread writer([&] {
        recorder.Add("first");
        recorder.Add("second");
    });
    // Only "second" ends in 'd', so this wait, with its default deadline, returns once the writer
    // has added both lines.
    auto found = recorder.WaitFor([](const std::string& l) { return l.back() == 'd'; });
    writer.join();
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, "second");
    // Both lines are already recorded, so a zero deadline is enough.
    EXPECT_TRUE(recorder.WaitForCount(2, 0ms));
}

TEST(FakeIrcServer, GreetsAnswersRecordsAndClosesEachClientInTurn) {
    FakeIrcServer server;
    server.SetGreeting({":fake 001 you :hi"});
    server.AddReply("PING ", {"PONG fake"});
    // Two clients in turn check that the server takes a new one after closing the last; n is the
    // count of clients so far.
    for (std::size_t n = 1; n <= 2; ++n) {
        RawIrcClient client("127.0.0.1", server.Port());
        ASSERT_TRUE(server.WaitForClient(n));
        EXPECT_TRUE(client.Received().WaitForLine(":fake 001 you :hi"));
        client.SendLine("PING x");
        EXPECT_TRUE(client.Received().WaitForLine("PONG fake"));
        server.CloseClient();
        EXPECT_TRUE(server.WaitForClientGone());
    }
    // The server records only what clients sent, one PING from each of the two.
    EXPECT_EQ(server.Received().Lines(), (std::vector<std::string>{"PING x", "PING x"}));
    EXPECT_EQ(server.ClientCount(), 2u);
}

// The openssl tool as the client: it trusts only the test authority and sends the client
// certificate; the server greets it over TLS, records its line and names its certificate.
// (The tool reads on until the server closes.)
TEST(FakeIrcServer, ServesTlsWithTheTestCertificates) {
    const TestCertificates& certificates = TestCertificates::Get();
    FakeIrcServer server({certificates.server.certificate, certificates.server.key});
    server.SetGreeting({":fake NOTICE * :secure hello"});
    const std::string command =
        "printf 'PING over-tls\\r\\n' | openssl s_client -quiet -verify_return_error"
        " -connect 127.0.0.1:" +
        std::to_string(server.Port()) + " -verify_hostname localhost -CAfile " +
        certificates.caFile + " -cert " + certificates.client.certificate + " 2>&1";
    // popen runs the shell pipeline; the pipe carries the tool's standard output and, through
    // 2>&1, its errors too.
    FILE* tool = ::popen(command.c_str(), "r");
    ASSERT_NE(tool, nullptr);
    EXPECT_TRUE(server.Received().WaitForLine("PING over-tls")) << server.HandshakeError();
    // The tool sees its connection end only once the server closes it, which is what lets the
    // fgets loop below finish.
    server.CloseClient(); // the tool ends when the server does
    std::string output;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, tool) != nullptr) {
        output += buffer;
    }
    ::pclose(tool);
    EXPECT_NE(output.find(":fake NOTICE * :secure hello"), std::string::npos) << output;
    EXPECT_EQ(server.ClientFingerprint(), certificates.client.fingerprint);
    // The 32 bytes of SHA-256 as hex pairs with a colon between each: 32 * 3 - 1 = 95 characters.
    EXPECT_EQ(certificates.client.fingerprint.size(), 32u * 3 - 1);
}

TEST(NgircdServer, StartsOnAFreePortAndStops) {
    if (!NgircdServer::Available()) {
        GTEST_SKIP() << "ngircd is not installed";
    }
    NgircdServer server;
    ASSERT_TRUE(server.Start()) << server.Log();
    {
        RawIrcClient client("127.0.0.1", server.Port());
        EXPECT_TRUE(client.Register("probe")) << server.Log();
    }
    server.Stop();
    // Once the server is stopped nothing listens on that port, so the client's constructor throws.
    EXPECT_THROW(RawIrcClient("127.0.0.1", server.Port()), std::runtime_error);
}

} // namespace
