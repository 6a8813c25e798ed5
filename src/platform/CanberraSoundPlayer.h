#pragma once
// Desktop sounds through libcanberra: named events of the freedesktop sound theme.

#include "SoundPlayer.h"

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
    ca_context* context_ = nullptr;
    std::uint32_t lastId_ = 0;
};

} // namespace platform
