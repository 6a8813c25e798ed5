#include "CanberraSoundPlayer.h"

#include <canberra.h>

#include <stdexcept>
#include <string>

namespace platform {

namespace {

// Only a request that could not be made is a failure. What the desktop does with it (no sound
// for the event, no sound device, sounds switched off) is the desktop's affair.
void ThrowOnRequestFailure(int result, const char* what, const char* (*describe)(int)) {
    switch (result) {
    case CA_ERROR_INVALID:
    case CA_ERROR_STATE:
    case CA_ERROR_OOM:
    case CA_ERROR_SYSTEM:
    case CA_ERROR_INTERNAL:
        throw std::runtime_error(std::string(what) + ": " + describe(result));
    default:
        break;
    }
}

} // namespace

CanberraSoundPlayer::CanberraSoundPlayer() : library_(QStringLiteral("canberra"), 0) {}

CanberraSoundPlayer::~CanberraSoundPlayer() {
    if (context_ != nullptr) {
        ca_.destroy(context_);
    }
}

bool CanberraSoundPlayer::Open() {
    if (opened_) {
        return context_ != nullptr;
    }
    opened_ = true;
    // A library or context that is missing leaves the player silent; Play reports it.
    if (!library_.load()) {
        return false;
    }
    ca_.create = reinterpret_cast<decltype(ca_.create)>(library_.resolve("ca_context_create"));
    ca_.destroy = reinterpret_cast<decltype(ca_.destroy)>(library_.resolve("ca_context_destroy"));
    ca_.play = reinterpret_cast<decltype(ca_.play)>(library_.resolve("ca_context_play"));
    ca_.cancel = reinterpret_cast<decltype(ca_.cancel)>(library_.resolve("ca_context_cancel"));
    ca_.strerror = reinterpret_cast<decltype(ca_.strerror)>(library_.resolve("ca_strerror"));
    if (ca_.create == nullptr || ca_.destroy == nullptr || ca_.play == nullptr ||
        ca_.cancel == nullptr || ca_.strerror == nullptr) {
        return false;
    }
    if (ca_.create(&context_) != CA_SUCCESS) {
        context_ = nullptr;
    }
    return context_ != nullptr;
}

void CanberraSoundPlayer::Play(const QString& eventName) {
    if (!Open()) {
        throw std::runtime_error("no sound context");
    }
    // A new sound replaces one still playing.
    if (lastId_ != 0) {
        ca_.cancel(context_, lastId_);
    }
    ++lastId_;
    if (lastId_ == 0) {
        lastId_ = 1;
    }
    const QByteArray name = eventName.toUtf8();
    ThrowOnRequestFailure(ca_.play(context_, lastId_, CA_PROP_EVENT_ID, name.constData(), nullptr),
                          "ca_context_play", ca_.strerror);
}

} // namespace platform
