#pragma once
// A sound player that records the events it was asked to play, and can be made to fail.

#include "SoundPlayer.h"

#include <QStringList>
#include <stdexcept>

namespace testsupport {

class RecordingSoundPlayer : public platform::SoundPlayer {
public:
    void Play(const QString& eventName) override {
        played.append(eventName);
        if (failing) {
            throw std::runtime_error("sound service unavailable");
        }
    }

    QStringList played;
    bool failing = false;
};

} // namespace testsupport
