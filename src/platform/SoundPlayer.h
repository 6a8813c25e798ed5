#pragma once
// Plays named sound events of the desktop's sound theme, asynchronously.

#include <QString>

namespace platform {

class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // Starts the named event (a freedesktop sound name) and returns at once; a sound still
    // playing is replaced. Throws std::runtime_error when the request itself fails.
    virtual void Play(const QString& eventName) = 0;
};

} // namespace platform
