#include "CanberraSoundPlayer.h"

#include <canberra.h>

#include <stdexcept>
#include <string>

namespace platform {

namespace {

// Only a request that could not be made is a failure. What the desktop does with it (no sound
// for the event, no sound device, sounds switched off) is the desktop's affair.
void ThrowOnRequestFailure(int result, const char* what) {
    switch (result) {
    case CA_ERROR_INVALID:
    case CA_ERROR_STATE:
    case CA_ERROR_OOM:
    case CA_ERROR_SYSTEM:
    case CA_ERROR_INTERNAL:
        throw std::runtime_error(std::string(what) + ": " + ca_strerror(result));
    default:
        break;
    }
}

} // namespace

CanberraSoundPlayer::CanberraSoundPlayer() {
    // A context that cannot be created leaves the player silent; Play reports it.
    if (ca_context_create(&context_) != CA_SUCCESS) {
        context_ = nullptr;
    }
}

CanberraSoundPlayer::~CanberraSoundPlayer() {
    if (context_ != nullptr) {
        ca_context_destroy(context_);
    }
}

void CanberraSoundPlayer::Play(const QString& eventName) {
    if (context_ == nullptr) {
        throw std::runtime_error("no sound context");
    }
    // A new sound replaces one still playing.
    if (lastId_ != 0) {
        ca_context_cancel(context_, lastId_);
    }
    ++lastId_;
    if (lastId_ == 0) {
        lastId_ = 1;
    }
    const QByteArray name = eventName.toUtf8();
    ThrowOnRequestFailure(
        ca_context_play(context_, lastId_, CA_PROP_EVENT_ID, name.constData(), nullptr),
        "ca_context_play");
}

} // namespace platform
