// Server input through the engine's own line reader and command table, split into pieces at
// every kind of place; the fuzzer's seeds and findings replayed as the fuzzer ran them.
#include "InboundReplay.h"

#include "IdIRC.h"
#include "IdTCPClient.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace norvale::test;

namespace {

using Lines = std::vector<std::string>;
using Pieces = std::vector<std::size_t>;

constexpr std::size_t Max = TIdTCPClient::MaxLineLength;

Lines ReadLines(std::string_view bytes, const Pieces& pieces) {
    TIdTCPClient client;
    Lines lines;
    ReplayInbound(client, bytes, pieces, [&](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

TEST(IdIRCReplay, LinesReadTheSameWhereverTheInputIsSplit) {
    const std::string x(Max, 'x');
    struct Case {
        std::string bytes;
        Lines lines;
    };
    const Case cases[] = {
        {"PING :a\r\nPING :b\r\n", {"PING :a", "PING :b"}},
        {"a\nb\r\n\r\n\n", {"a", "b", "", ""}},
        {"a\r\r\nb\rc\n", {"a\r", "b\rc"}},
        {std::string("nul\0inside\n", 11), {std::string("nul\0inside", 10)}},
        {"last line unterminated", {}},
        {"a\nunterminated\r", {"a"}},
        {x + "\r\nnext\n", {x, "next"}},
        {x.substr(1) + "\r\nnext\n", {x.substr(1), "next"}},
        {x + "yyy\r\nnext\n", {x, "next"}},
        {x + "\r", {x}},
        {x + x + x + "\nnext", {x}},
        {"\n" + x + "z", {"", x}},
        // A UTF-8 character across the cut goes whole; Windows-1252 bytes are cut where they are.
        {x.substr(1) + "\xC3\xA9\nnext\n", {x.substr(1), "next"}},
        {x.substr(3) + "\xF0\x9F\x98\x80tail\n", {x.substr(3)}},
        {x + "\xC3\xA9\n", {x}},
        {x.substr(1) + "\xA9\xA9\n", {x.substr(1) + "\xA9"}},
        {x.substr(2) + "\xE2\x82\xAC", {x.substr(2)}},
    };
    // Tiny pieces first, so short cases are cut everywhere; then pieces that end at the edges of
    // the longest line.
    const Pieces patterns[] = {{},           {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 3, 400},
                               {Max - 1, 1}, {Max, 2},
                               {Max + 1},    {9000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.substr(0, 40));
        // The fuzzer judges every input by this function.
        EXPECT_EQ(ExpectedLines(c.bytes), c.lines);
        for (const Pieces& pieces : patterns) {
            EXPECT_EQ(ReadLines(c.bytes, pieces), c.lines)
                << "first piece " << (pieces.empty() ? 0 : pieces.front());
        }
    }
}

TEST(IdIRCReplay, TheCheckerReportsABrokenPromise) {
    // Its silence in the other tests and in the fuzzer means something only if it speaks up.
    TIdIRC irc;
    InboundChecker checker(irc);
    checker.Dispatch(":bob!~b@h PART #room");
    EXPECT_EQ(checker.Faults(), Lines{});
    EXPECT_EQ(checker.Events(), 1u);

    auto part = irc.OnPart;
    irc.OnPart = [&](TIdContext* c, const std::string& n, const std::string& h,
                     const std::string&) { part(c, n, h, std::string("#elsewhere")); };
    checker.Dispatch(":bob!~b@h PART #room");
    auto raw = irc.OnRaw;
    irc.OnRaw = [&](TIdContext* c, bool in, const std::string& m) {
        raw(c, in, m);
        raw(c, in, m);
    };
    checker.Dispatch("PING :x");
    irc.OnRaw = raw;
    irc.OnJoin = nullptr;
    checker.Dispatch(":bob!~b@h join #room");
    ASSERT_EQ(checker.Faults().size(), 3u);
    EXPECT_NE(checker.Faults()[0].find("OnPart: \"#elsewhere\" is not in the line"),
              std::string::npos);
    EXPECT_NE(checker.Faults()[1].find("OnRaw ran 2 times"), std::string::npos);
    EXPECT_NE(checker.Faults()[2].find("0 events where 1 belong"), std::string::npos);
}

TEST(IdIRCReplay, FuzzerSeedsAndFindingsKeepEveryPromise) {
    // The fuzzer's seeds (recorded sessions, every command, odd framing) and every input that
    // once broke the engine.
    std::vector<std::filesystem::path> files;
    for (const char* folder : {IRC_FUZZ_SEEDS, IRC_TEST_DATA "/regressions"}) {
        if (std::filesystem::is_directory(folder)) {
            for (const auto& entry : std::filesystem::directory_iterator(folder)) {
                files.push_back(entry.path());
            }
        }
    }
    ASSERT_GE(files.size(), 4u);
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        std::ifstream in(file, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        // As the fuzzer wrote it, then whole and byte by byte.
        for (const Pieces& pieces : {PiecesFor(bytes), Pieces{}, Pieces{1}}) {
            TIdIRC irc;
            InboundChecker checker(irc);
            TIdTCPClient client;
            Lines lines;
            ReplayInbound(client, bytes, pieces, [&](std::string_view line) {
                lines.emplace_back(line);
                checker.Dispatch(line);
            });
            EXPECT_EQ(lines, ExpectedLines(bytes));
            EXPECT_EQ(checker.Lines(), lines.size());
            EXPECT_EQ(checker.Faults(), Lines{});
            EXPECT_EQ(NegotiationFaults(lines), Lines{});
        }
    }
}

} // namespace
