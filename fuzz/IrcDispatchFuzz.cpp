// Feeds arbitrary bytes to the engine as a server's input: through the TCP client's line
// reader, in pieces that split lines at varying places, and through the command table with a
// checking handler on every event (tags included); then through a capability negotiation. The
// lines read must be the lines the bytes hold.

#include "InboundReplay.h"

#include "IdIRC.h"
#include "IdTCPClient.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // One engine and one client for every input, as over many connections of one session:
    // each line starts from the state the previous one left. (A fresh pair per input would
    // spend most of the time setting up their buffers.)
    static TIdIRC irc;
    static TIdTCPClient client;
    static norvale::test::InboundChecker checker(irc);
    checker.ClearFaults();
    std::vector<std::string> lines;
    norvale::test::ReplayInbound(client, bytes, norvale::test::PiecesFor(bytes),
                                 [&](std::string_view line) {
                                     lines.emplace_back(line);
                                     checker.Dispatch(line);
                                 });
    for (const std::string& fault : checker.Faults()) {
        std::fprintf(stderr, "%s\n", fault.c_str());
    }
    if (!checker.Faults().empty()) {
        Fail("the engine broke a promise for a line");
    }
    // The same lines as a server's answers to a capability negotiation and login.
    const std::vector<std::string> negotiation = norvale::test::NegotiationFaults(lines);
    for (const std::string& fault : negotiation) {
        std::fprintf(stderr, "%s\n", fault.c_str());
    }
    if (!negotiation.empty()) {
        Fail("the capability negotiation broke a promise");
    }
    const std::vector<std::string> expected = norvale::test::ExpectedLines(bytes);
    if (lines != expected) {
        std::fprintf(stderr, "read %zu lines, expected %zu\n", lines.size(), expected.size());
        for (std::size_t i = 0; i < lines.size() && i < expected.size(); ++i) {
            if (lines[i] != expected[i]) {
                std::fprintf(stderr, "line %zu: read \"%s\", expected \"%s\"\n", i,
                             lines[i].substr(0, 200).c_str(), expected[i].substr(0, 200).c_str());
                break;
            }
        }
        Fail("the reader's lines differ from the lines in the input");
    }
    return 0;
}
