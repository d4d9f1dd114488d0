#pragma once

#include <memory>
#include <optional>
#include <span>
#include <stop_token>

#include "Platform.h"

namespace pairsift::platform {

// Looks at a batch of a folder's entries in one request to the system (io_uring
// statx): where each look would be a system call of its own, a batch is one, and
// the system's own threads do the looks meanwhile. On cached folders those calls
// are most of a walk's time. A ring belongs to one thread at a time.
class StatRing {
  public:
    // A ring for batches of up to most looks; none where the system offers none
    // (before Linux 5.6, or a sandbox that forbids it).
    static std::optional<StatRing> Create(unsigned most);

    StatRing(StatRing&&) noexcept;
    StatRing& operator=(StatRing&& other) noexcept;
    ~StatRing();

    unsigned Most() const;

    // Looks at each entry, at most Most() of them, as LookAtEntry would with one
    // stat (an entry of unknown type is no look for a ring where links are
    // followed), and returns once the system is done with every one of them. Once
    // stop is requested, the looks not yet answered are cancelled: those entries
    // stay unseen. Once the system refuses a batch, this and every later one leave
    // the entries it did not answer unseen.
    void Look(int folder, bool followLinks, std::span<DirectoryEntry* const> entries,
              const std::stop_token& stop);

    // Whether the system refused a batch: the ring is done with.
    bool Refused() const;

  private:
    struct State;
    explicit StatRing(std::unique_ptr<State> state);
    // Gives the ring back to the system, unless looks may still be in flight.
    void Release() noexcept;
    std::unique_ptr<State> state_;
};

}  // namespace pairsift::platform
