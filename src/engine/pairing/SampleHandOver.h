#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/IoPool.h"
#include "pairing/SampleFingerprint.h"

namespace pairsift {

// Hands each fingerprint from the thread that read it to the caller, which may be
// waiting for it. No lock is taken unless the caller has to wait (see Publish for
// why no wake-up is missed). An entry takes 20 bytes, read together: one word
// that tells whether it is written, its state and its error, and the fingerprint.
class SampleHandOver {
  public:
    explicit SampleHandOver(std::size_t entries) : entries_(std::make_unique<Entry[]>(entries)) {}

    // The result of entry k, published or kept; Pending before.
    SampleFingerprint Result(std::size_t k) const {
        const Entry& entry = entries_[k];
        const std::int32_t status = entry.status.load(std::memory_order_acquire);
        SampleFingerprint print;
        if (status == kReady) {
            print.state = SampleFingerprint::State::Ready;
        } else if (status != kUnwritten) {
            print.state = SampleFingerprint::State::Unreadable;
            print.error = status - kUnreadableBase;
        }
        print.low = entry.words[0] | std::uint64_t{entry.words[1]} << 32;
        print.high = entry.words[2] | std::uint64_t{entry.words[3]} << 32;
        return print;
    }

    bool Written(std::size_t k) const {
        return entries_[k].status.load(std::memory_order_acquire) != kUnwritten;
    }

    // Writes entry k where nobody waits for it: with no readers beside the caller.
    void Keep(std::size_t k, const SampleFingerprint& print) {
        Write(k, print);
        entries_[k].status.store(StatusOf(print), std::memory_order_release);
    }

    // Writes entry k, on the one thread that read it. The reader stores status_[k]
    // and then loads awaited_; the caller stores awaited_ and then, under the
    // pool's lock, loads status_[k]. All four are seq_cst, so they fall in one total
    // order that keeps each thread's own order. If the reader's load does not see
    // k, the caller's store comes after it in that order, so the caller's load
    // comes after the reader's store and sees it: it never waits. If the reader
    // sees k, it takes the lock to wake the caller, which holds that lock from its
    // load until its wait begins: either it is already waiting and is woken, or it
    // takes the lock after the reader and sees the store through the lock. Either
    // way no wake-up is lost.
    void Publish(std::size_t k, const SampleFingerprint& print, IoPool& pool) {
        Write(k, print);
        entries_[k].status.store(StatusOf(print), std::memory_order_seq_cst);
        if (awaited_.load(std::memory_order_seq_cst) == k) {
            pool.WakeCaller();
        }
    }

    // On the caller's thread: returns once entry k is published, as IoPool::Await
    // does, whileWaiting being its tick.
    void Await(std::size_t k, IoPool& pool, const std::function<void()>& whileWaiting);

  private:
    static constexpr std::size_t kNobody = static_cast<std::size_t>(-1);
    // The status word: unwritten, ready, or unreadable with the error added to
    // kUnreadableBase (the errors are errnos, 0 and kNotARegularFile, which is -1).
    static constexpr std::int32_t kUnwritten = 0;
    static constexpr std::int32_t kReady = 1;
    static constexpr std::int32_t kUnreadableBase = 3;

    // In 32-bit words, so that an entry takes 20 bytes rather than 24.
    struct Entry {
        std::atomic<std::int32_t> status{kUnwritten};
        std::uint32_t words[4]{};  // the low half, then the high half
    };

    static std::int32_t StatusOf(const SampleFingerprint& print) {
        return print.Ready() ? kReady : kUnreadableBase + print.error;
    }
    void Write(std::size_t k, const SampleFingerprint& print) {
        std::uint32_t* words = entries_[k].words;
        words[0] = static_cast<std::uint32_t>(print.low);
        words[1] = static_cast<std::uint32_t>(print.low >> 32);
        words[2] = static_cast<std::uint32_t>(print.high);
        words[3] = static_cast<std::uint32_t>(print.high >> 32);
    }

    static_assert(sizeof(Entry) == 20);

    std::unique_ptr<Entry[]> entries_;
    std::atomic<std::size_t> awaited_{kNobody};
};

}  // namespace pairsift
