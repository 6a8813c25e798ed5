// The engine's side of capability negotiation and message tags: starting the negotiation for a
// connection, the login time-out on the reader, and the tags of the line being dispatched.
#include "IdIRC.h"

#include <algorithm>
#include <exception>

void TIdIRC::StartNegotiation() {
    TIdCapNegotiation::Settings settings;
    settings.Account = saslAccount_;
    settings.Password = saslPassword_;
    settings.Mechanism = saslMechanism_;
    settings.Timeout = std::chrono::milliseconds(saslTimeout_);
    cap_.Start(
        std::move(settings), [this](const std::string& line) { SendLine(line); },
        [this](TIdSaslOutcome outcome, const std::string& account, const std::string& text) {
            if (OnSasl) {
                OnSasl(&context_, outcome, account, text);
            }
        });
}

int TIdIRC::ReadWait(bool& AForLogin) const {
    const int wait = readTimeout_.load();
    AForLogin = false;
    const auto deadline = cap_.Deadline();
    if (!deadline) {
        return wait;
    }
    using namespace std::chrono;
    const auto left =
        duration_cast<milliseconds>(*deadline - TIdCapNegotiation::Clock::now()).count() + 1;
    if (wait >= 0 && left >= wait) {
        return wait;
    }
    AForLogin = true;
    return static_cast<int>(std::max<long long>(left, 0)); // a negative wait has no end
}

void TIdIRC::CheckLoginTimeout() {
    if (!cap_.Deadline()) {
        return;
    }
    try {
        cap_.CheckTimeout();
    } catch (const std::exception& e) {
        ReportFailure(std::string("Login time-out: ") + e.what());
    } catch (...) {
        ReportFailure("Login time-out: unknown failure");
    }
}

const TIdMessageTags& TIdIRC::Tags() const {
    if (!tagsRead_) {
        tags_ = ReadMessageTags(tagText_);
        tagsRead_ = true;
    }
    return tags_;
}

// The tag could come from anyone on a server that does not vouch for it.
std::optional<TIdServerTime> TIdIRC::ServerTime() const {
    if (tagText_.empty() || !cap_.Enabled("server-time")) {
        return std::nullopt;
    }
    const std::string* time = FindMessageTag(Tags(), "time");
    return time == nullptr ? std::nullopt : ReadServerTime(*time);
}
