// Engine throughput: dispatch of a realistic mix of server lines, and a loopback flood through
// the real reader measured against a plain recv-and-split loop over the same bytes.
#include "IdIRC.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

const std::vector<std::string>& MixedLines() {
    static const std::vector<std::string> lines = {
        ":bob!~bob@127.0.0.1 PRIVMSG #test :hello there, how is everybody doing today?",
        ":irc.test.local 372 alice :- welcome to the loopback test network, be nice",
        ":carol!~carol@10.0.0.5 JOIN :#test",
        ":irc.test.local 353 alice = #test :@alice bob carol +dave erin frank gina",
        ":dave!~dave@host.example.org NOTICE alice :a notice with some text in it",
        ":alice!~alice@127.0.0.1 MODE #test +o bob",
        "PING :irc.test.local",
        ":erin!~erin@198.51.100.7 QUIT :Quit: leaving for lunch",
        ":irc.test.local 366 alice #test :End of NAMES list",
        ":frank!~frank@203.0.113.9 PART #test :bye",
        ":bob!~bob@127.0.0.1 NICK :bobby",
        ":irc.test.local 322 alice #room 12 :a room about something",
        ":gina!~gina@192.0.2.44 PRIVMSG #test :\x01"
        "ACTION waves at everyone\x01",
        ":alice!~alice@127.0.0.1 KICK #test frank :stop flooding",
        ":irc.test.local 318 alice bob :End of WHOIS list",
        ":bob!~bob@127.0.0.1 TOPIC #test :today's topic is benchmarks",
    };
    return lines;
}

// Handlers that read their arguments, as the main window's would.
void AttachHandlers(TIdIRC& irc, std::size_t& sink) {
    using S = const std::string&;
    irc.OnRaw = [&sink](TIdContext*, bool, S m) { sink += m.size(); };
    irc.OnPrivateMessage = [&sink](TIdContext*, S n, S h, S t, S m) {
        sink += n.size() + h.size() + t.size() + m.size();
    };
    irc.OnNotice = irc.OnPrivateMessage;
    irc.OnJoin = [&sink](TIdContext*, S n, S h, S c) { sink += n.size() + h.size() + c.size(); };
    irc.OnPart = irc.OnJoin;
    irc.OnQuit = irc.OnJoin;
    irc.OnNicknameChange = irc.OnJoin;
    irc.OnTopic = irc.OnPrivateMessage;
    irc.OnKick = [&sink](TIdContext*, S n, S h, S c, S t, S r) {
        sink += n.size() + h.size() + c.size() + t.size() + r.size();
    };
    irc.OnChannelMode = [&sink](TIdContext*) { ++sink; };
    irc.OnPingPong = irc.OnChannelMode;
    irc.OnWhoIs = [&sink](TIdContext*, const TIdStrings& l) { sink += l.size(); };
    irc.OnNicknamesListReceived = [&sink](TIdContext*, S c, const TIdStrings& l) {
        sink += c.size() + l.size();
    };
}

// Dispatches the mix, line after line, through an engine whose handlers are already attached.
void DispatchMix(benchmark::State& state, TIdIRC& irc) {
    const auto& lines = MixedLines();
    std::size_t i = 0;
    for (auto _ : state) {
        irc.DispatchLine(lines[i]);
        i = (i + 1) % lines.size();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_DispatchMix(benchmark::State& state) {
    TIdIRC irc;
    std::size_t sink = 0;
    AttachHandlers(irc, sink);
    DispatchMix(state, irc);
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_DispatchMix);

// The same mix with only the raw-line handler, as in the flood without typed events.
void BM_DispatchRawOnly(benchmark::State& state) {
    TIdIRC irc;
    std::size_t sink = 0;
    irc.OnRaw = [&sink](TIdContext*, bool, const std::string& m) { sink += m.size(); };
    DispatchMix(state, irc);
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_DispatchRawOnly);

constexpr std::size_t FloodLines = 1000000;

const std::string& FloodBytes() {
    static const std::string bytes = [] {
        std::string text;
        // A busy network sends few pings; each would cost the reader a write.
        std::vector<std::string> lines;
        for (const std::string& line : MixedLines()) {
            if (line.rfind("PING", 0) != 0) {
                lines.push_back(line);
            }
        }
        for (std::size_t i = 0; i < FloodLines; ++i) {
            text += lines[i % lines.size()];
            text += "\r\n";
        }
        return text;
    }();
    return bytes;
}

// Serves the flood to one client on a loopback port: sends every byte, then a FIN, and waits
// for the client to close so nothing it wrote turns the close into a reset.
class FloodServer {
public:
    FloodServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(fd_, 1) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            throw std::runtime_error("flood server: bind");
        }
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~FloodServer() {
        thread_.join();
        ::close(fd_);
    }
    std::uint16_t Port() const { return port_; }

private:
    void Serve() {
        int client = ::accept(fd_, nullptr, nullptr);
        const std::string& bytes = FloodBytes();
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            ssize_t n = ::send(client, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) {
                break;
            }
            sent += static_cast<std::size_t>(n);
        }
        ::shutdown(client, SHUT_WR);
        char scratch[4096];
        while (::recv(client, scratch, sizeof scratch, 0) > 0) {
        }
        ::close(client);
    }

    int fd_ = -1;
    std::uint16_t port_ = 0;
    std::thread thread_;
};

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

struct FloodRun {
    double wallSeconds = 0;
    double cpuSeconds = 0; // of the reading thread alone
    std::size_t lines = 0;
};

// Lines read by the engine's reader until the peer closed: with OnRaw only, or with the typed
// events attached too.
FloodRun EngineFlood(bool typedEvents) {
    FloodRun run;
    FloodServer server;
    TIdIRC irc;
    std::size_t sink = 0;
    if (typedEvents) {
        AttachHandlers(irc, sink);
    }
    std::size_t& lines = run.lines;
    irc.OnRaw = [&lines](TIdContext*, bool in, const std::string&) { lines += in ? 1 : 0; };
    std::mutex mutex;
    std::condition_variable ended;
    bool over = false;
    irc.OnStatus = [&](TIdContext*, TIdStatus status, const std::string&) {
        if (status == hsDisconnected) {
            run.cpuSeconds = ThreadCpuSeconds(); // the reader reports the close
            std::lock_guard<std::mutex> lock(mutex);
            over = true;
            ended.notify_all();
        }
    };
    irc.SetHost("127.0.0.1");
    irc.SetPort(server.Port());
    irc.SetNickname("alice");
    const auto start = std::chrono::steady_clock::now();
    irc.Connect();
    {
        std::unique_lock<std::mutex> lock(mutex);
        ended.wait(lock, [&] { return over; });
    }
    const auto stop = std::chrono::steady_clock::now();
    irc.Disconnect();
    benchmark::DoNotOptimize(sink);
    run.wallSeconds = std::chrono::duration<double>(stop - start).count();
    return run;
}

// The engine's line reader alone (the reader thread's reading without the dispatch).
FloodRun LineReaderFlood() {
    FloodServer server;
    FloodRun run;
    const double cpuStart = ThreadCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    TIdTCPClient client;
    client.Connect("127.0.0.1", server.Port(), 10000, true, nullptr);
    std::string_view line;
    std::size_t bytes = 0;
    while (client.ReadLine(line, 5000) == TIdReadResult::Line) {
        bytes += line.size();
        ++run.lines;
    }
    const auto stop = std::chrono::steady_clock::now();
    run.cpuSeconds = ThreadCpuSeconds() - cpuStart;
    client.Close();
    benchmark::DoNotOptimize(bytes);
    run.wallSeconds = std::chrono::duration<double>(stop - start).count();
    return run;
}

// The least a reader can do: recv large chunks and find the line feeds.
FloodRun PlainFlood() {
    FloodServer server;
    FloodRun run;
    std::size_t& lines = run.lines;
    const double cpuStart = ThreadCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(server.Port());
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        throw std::runtime_error("plain flood: connect");
    }
    std::vector<char> buffer(256 * 1024);
    std::size_t used = 0;
    std::size_t bytes = 0;
    lines = 0;
    for (;;) {
        ssize_t n = ::recv(fd, buffer.data() + used, buffer.size() - used, 0);
        if (n <= 0) {
            break;
        }
        used += static_cast<std::size_t>(n);
        std::size_t begin = 0;
        while (const void* lf = std::memchr(buffer.data() + begin, '\n', used - begin)) {
            const std::size_t end =
                static_cast<std::size_t>(static_cast<const char*>(lf) - buffer.data());
            bytes += end - begin;
            ++lines;
            begin = end + 1;
        }
        std::memmove(buffer.data(), buffer.data() + begin, used - begin);
        used -= begin;
    }
    const auto stop = std::chrono::steady_clock::now();
    run.cpuSeconds = ThreadCpuSeconds() - cpuStart;
    ::close(fd);
    benchmark::DoNotOptimize(bytes);
    run.wallSeconds = std::chrono::duration<double>(stop - start).count();
    return run;
}

// Argument 0: the line reader alone; 1: the engine with OnRaw only; 2: with the typed events
// too. The time shown is the engine's wall time; the counters compare it with the plain loop
// over the same bytes, run in the same round (each side first in every other round), both in
// wall time and in CPU time of the reading thread (the fair figure on a shared machine).
void BM_LoopbackFlood(benchmark::State& state) {
    const auto engineFlood = [&state] {
        return state.range(0) == 0 ? LineReaderFlood() : EngineFlood(state.range(0) == 2);
    };
    FloodBytes(); // built once, outside the timing
    // One untimed round of each first: the first flood in a process runs several times slower
    // than the ones after it, whichever side it is.
    engineFlood();
    PlainFlood();
    FloodRun engine, plain;
    bool complete = true;
    bool engineFirst = true;
    for (auto _ : state) {
        // The side that runs first in a round comes out slower (run first every time, the line
        // reader measured at a third of the plain loop; run second, above it), so the two take
        // turns going first.
        FloodRun e, p;
        if (engineFirst) {
            e = engineFlood();
            p = PlainFlood();
        } else {
            p = PlainFlood();
            e = engineFlood();
        }
        engineFirst = !engineFirst;
        complete = complete && e.lines == FloodLines && p.lines == FloodLines;
        engine.wallSeconds += e.wallSeconds;
        engine.cpuSeconds += e.cpuSeconds;
        plain.wallSeconds += p.wallSeconds;
        plain.cpuSeconds += p.cpuSeconds;
        state.SetIterationTime(e.wallSeconds);
    }
    if (!complete) {
        state.SkipWithError("lines were lost");
        return;
    }
    const double lines = FloodLines * static_cast<double>(state.iterations());
    state.counters["engine_lines_per_s"] = lines / engine.wallSeconds;
    state.counters["plain_lines_per_s"] = lines / plain.wallSeconds;
    state.counters["wall_ratio"] = plain.wallSeconds / engine.wallSeconds;
    state.counters["engine_cpu_ns_per_line"] = engine.cpuSeconds * 1e9 / lines;
    state.counters["plain_cpu_ns_per_line"] = plain.cpuSeconds * 1e9 / lines;
    state.counters["cpu_ratio"] = plain.cpuSeconds / engine.cpuSeconds;
}
BENCHMARK(BM_LoopbackFlood)
    ->ArgNames({"engine"})
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(4)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

} // namespace

BENCHMARK_MAIN();
