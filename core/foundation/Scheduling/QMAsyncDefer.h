#pragma once
// Runs a block once, when the object is destroyed. Asynchronous closures hold
// it (by shared_ptr) and call extendLifetime() so that the clean-up runs only
// after the last of them has been released.

#include <functional>
#include <memory>

class QMAsyncDefer {
public:
    using Block = std::function<void()>;

    explicit QMAsyncDefer(Block block)
        : m_block(std::move(block))
    {
    }
    ~QMAsyncDefer()
    {
        if (m_block)
            m_block();
    }
    QMAsyncDefer(const QMAsyncDefer&) = delete;
    QMAsyncDefer& operator=(const QMAsyncDefer&) = delete;

    static std::shared_ptr<QMAsyncDefer> create(Block block)
    {
        return std::make_shared<QMAsyncDefer>(std::move(block));
    }

    const Block& block() const { return m_block; }
    void setBlock(Block block) { m_block = std::move(block); }

    // Has no effect; calling it makes a closure capture the object.
    void extendLifetime() const { }

private:
    Block m_block;
};
