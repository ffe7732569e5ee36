// The player's installed factory, and making players through it.
#include "platform/player/Player.h"

#include <mutex>

namespace platform {

namespace {

// Keeps one process-wide player factory behind a mutex and makes players through it.
// Function-local statics create both on first use, so a factory can be installed during static
// initialisation too.
std::mutex& factoryLock()
{
    static std::mutex lock;
    return lock;
}

Player::Factory& installedFactory()
{
    static Player::Factory factory;
    return factory;
}

} // namespace

void Player::setFactory(Factory factory)
{
    std::lock_guard guard(factoryLock());
    installedFactory() = std::move(factory);
}

std::unique_ptr<Player> Player::make(const QUrl& url)
{
    // Copied under the lock but called outside it, so a factory that calls make or setFactory
    // itself does not deadlock.
    Factory factory;
    {
        std::lock_guard guard(factoryLock());
        factory = installedFactory();
    }
    return factory ? factory(url) : nullptr;
}

} // namespace platform
