#pragma once
// Desktop sounds through libcanberra: named events of the freedesktop sound theme. The library is
// loaded when the first sound plays, not at start-up.

#include "SoundPlayer.h"

#include <QLibrary>
#include <cstdint>

struct ca_context;

namespace platform {

class CanberraSoundPlayer : public SoundPlayer {
public:
    CanberraSoundPlayer();
    ~CanberraSoundPlayer() override;
    CanberraSoundPlayer(const CanberraSoundPlayer&) = delete;
    CanberraSoundPlayer& operator=(const CanberraSoundPlayer&) = delete;

    void Play(const QString& eventName) override;

private:
    // The library's functions this player calls.
    struct Functions {
        int (*create)(ca_context**) = nullptr;
        int (*destroy)(ca_context*) = nullptr;
        int (*play)(ca_context*, std::uint32_t, ...) = nullptr;
        int (*cancel)(ca_context*, std::uint32_t) = nullptr;
        const char* (*strerror)(int) = nullptr;
    };
    // Loads the library and creates the context, once; false when either failed.
    bool Open();

    QLibrary library_;
    Functions ca_;
    bool opened_ = false;
    ca_context* context_ = nullptr;
    std::uint32_t lastId_ = 0;
};

} // namespace platform
