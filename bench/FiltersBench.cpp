// The cost per line of the questions a flood asks of every line: is its sender ignored (100 masks,
// the usual mix of nicknames and host masks, and the worst case of wildcards only), and does it
// hold a highlight word (50 words).

#include "HighlightWords.h"
#include "IgnoreList.h"
#include "IgnoreMatcher.h"
#include "ServerFeatures.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using filters::IgnoreType;

using Senders = QList<std::pair<QString, QString>>;

// `count` senders of a busy network, none of them on the list.
Senders MakeSenders(int count) {
    Senders list;
    for (int i = 0; i < count; ++i) {
        list.append({"Chatter" + QString::number(i), "~user" + QString::number(i % 37) + "@host-" +
                                                         QString::number(i) + ".dsl.provider" +
                                                         QString::number(i % 7) + ".example"});
    }
    return list;
}

// A flood's lines come from a few hundred senders; a netsplit's from thousands, each once.
const Senders kRecurring = MakeSenders(500);
const Senders kEachOnce = MakeSenders(20000);

// 100 masks: `nicknames` of them plain nicknames, the rest masks of hosts with wildcards.
struct IgnoreFixture {
    explicit IgnoreFixture(int nicknames, bool wildNicknames = false) {
        for (int i = 0; i < 100; ++i) {
            const QString mask = i < nicknames   ? "Spammer" + QString::number(i) + "!*@*"
                                 : wildNicknames ? "*bot" + QString::number(i) + "*!*@*"
                                                 : "*!*@*.flood" + QString::number(i) + ".example";
            list.Set(mask, filters::kAllIgnoreTypes);
        }
    }
    QTemporaryDir dir;
    filters::TIgnoreList list{dir.path(), [](const QString&) {}};
};

struct IgnoreCase {
    int nicknames;      // of the 100 masks; the others are host masks
    bool wildNicknames; // the others are nickname masks with wildcards instead
    const Senders* senders;
    bool serverRules; // names compare by rfc1459, through the server's fold
};

void BM_Ignore(benchmark::State& state, IgnoreCase c) {
    IgnoreFixture fixture(c.nicknames, c.wildNicknames);
    TServerFeatures rules;
    rules.ReadIsupport("005 me CASEMAPPING=rfc1459 :are supported by this server");
    filters::TIgnoreMatcher matcher(fixture.list);
    if (c.serverRules) {
        matcher.SetFold([&rules](QStringView name) { return rules.Fold(name); });
    }
    qsizetype next = 0;
    for (auto _ : state) {
        const auto& [nick, userHost] = (*c.senders)[next];
        benchmark::DoNotOptimize(matcher.Ignores(IgnoreType::Messages, nick, userHost));
        next = (next + 1) % c.senders->size();
    }
}
BENCHMARK_CAPTURE(BM_Ignore, usual_mix, IgnoreCase{80, false, &kRecurring, false});
BENCHMARK_CAPTURE(BM_Ignore, usual_mix_server_rules, IgnoreCase{80, false, &kRecurring, true});
BENCHMARK_CAPTURE(BM_Ignore, host_masks_only, IgnoreCase{0, false, &kRecurring, false});
BENCHMARK_CAPTURE(BM_Ignore, wild_nicknames_only, IgnoreCase{0, true, &kRecurring, false});
// Every sender new: the answers kept for recent senders never help.
BENCHMARK_CAPTURE(BM_Ignore, usual_mix_new_senders, IgnoreCase{80, false, &kEachOnce, false});
BENCHMARK_CAPTURE(BM_Ignore, host_masks_only_new_senders, IgnoreCase{0, false, &kEachOnce, false});

const QStringList kLines = {
    "hey everyone, has anybody tried the new build from last night?",
    "I think the problem is in the configuration file, check line 42",
    "lol that's exactly what happened to me yesterday",
    "can someone explain how the reconnect works when the server drops us?",
    "brb, coffee",
    "the logs say 'connection reset by peer' every few minutes here",
    "https://example.org/some/long/path?with=query&and=more is the page I meant",
    "nope, still the same error after a restart of the whole machine",
};

// 50 words; with `others`, two of them no plain words ("c++", "release day"), which are searched
// for in the whole line.
void Highlight(benchmark::State& state, bool spans, bool others) {
    filters::THighlightWords words;
    QStringList list;
    for (int i = 0; i < (others ? 48 : 50); ++i) {
        list.append("keyword" + QString::number(i));
    }
    if (others) {
        list.append({"c++", "release day"});
    }
    words.SetWords(list);
    qsizetype next = 0;
    for (auto _ : state) {
        if (spans) {
            benchmark::DoNotOptimize(words.Spans(kLines[next]));
        } else {
            benchmark::DoNotOptimize(words.Matches(kLines[next]));
        }
        next = (next + 1) % kLines.size();
    }
}

BENCHMARK_CAPTURE(Highlight, matches, false, false);
BENCHMARK_CAPTURE(Highlight, matches_with_others, false, true);
BENCHMARK_CAPTURE(Highlight, spans_with_others, true, true);

} // namespace

BENCHMARK_MAIN();
