#include "CanberraSoundPlayer.h"

#include <canberra.h>

#include <stdexcept>
#include <string>

namespace platform {

namespace {

void ThrowOnError(int result, const char* what) {
    if (result != CA_SUCCESS) {
        throw std::runtime_error(std::string(what) + ": " + ca_strerror(result));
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
    ThrowOnError(ca_context_play(context_, lastId_, CA_PROP_EVENT_ID, name.constData(), nullptr),
                 "ca_context_play");
}

} // namespace platform
