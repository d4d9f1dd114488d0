/*
 * Pairs each base file with the target files that hold the same contents, narrowing the candidates
 * in stages. Targets are indexed by size. The first time a base needs a size range, every target
 * in it is sampled and hashed, and the range is reordered by that hash. The base's own hash then
 * bounds a run of candidates, and each one is checked by comparing whole samples and, when options
 * ask, the whole contents. Found pairs go to the view, and each identity involved is retired, so a
 * file is a base once and a found copy never becomes a base.
 */
#include "DuplicatePairing.h"

#include <xxhash.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <numeric>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "DeletionRule.h"
#include "ListedFile.h"
#include "SampleReader.h"
#include "SearchTexts.h"
#include "TextUtils.h"
#include "platform/Platform.h"

namespace pairsift {
namespace {

// Files of one size share one layout, so head length, tail offset and tail length line up. The
// tail is hashed with the head's hash as its seed, which folds both parts into one value.
std::uint64_t HashSample(const SampleBuffer& buffer, std::uint64_t size) {
    // Two files of one size have one layout, so the bytes beyond it (always zero)
    // need not be hashed.
    const SampleLayout layout = SampleLayout::For(size);
    const XXH64_hash_t head = XXH3_64bits(buffer.data(), layout.headLength);
    return XXH3_64bits_withSeed(buffer.data() + kSampleHalf, layout.tailLength, head);
}

// Ties on identity keep index order, so the run of one file's names starts at its earliest
// listing.
std::vector<std::uint32_t> IndexesById(const KTStringList& list) {
    std::vector<std::uint32_t> order(list.Count());
    std::iota(order.begin(), order.end(), 0U);
    std::sort(order.begin(), order.end(), [&list](std::uint32_t a, std::uint32_t b) {
        const auto& ia = list.At(a).identity;
        const auto& ib = list.At(b).identity;
        return ia != ib ? ia < ib : a < b;
    });
    return order;
}

// The run of indexes in an identity-ordered vector whose entry is the given file.
auto IdentityRange(const std::vector<std::uint32_t>& byId, const KTStringList& list,
                   const FileIdentity& identity) {
    // lower_bound finds the first entry of this identity. The scan after it walks one file's
    // names, which is as many entries as it has hard links in the list.
    const auto lower = std::lower_bound(
        byId.begin(), byId.end(), identity,
        [&list](std::uint32_t idx, const FileIdentity& id) { return list.At(idx).identity < id; });
    auto upper = lower;
    while (upper != byId.end() && list.At(*upper).identity == identity) {
        ++upper;
    }
    return std::pair{lower, upper};
}

// Runs once: Run builds the indexes it then uses.
class DuplicatePairing {
  public:
    // Everything is built as the pairing runs, so one object pairs once.
    DuplicatePairing(SearchView& view, YieldPacer& pacer, const KTStringList& base,
                     const KTStringList& target, const PairingOptions& options);

    void Run();

  private:
    // Unknown means not yet read; Unreadable means the read failed or came up short.
    enum class Sample : std::uint8_t { Unknown, Ready, Unreadable };

    struct Fingerprint {
        Sample state = Sample::Unknown;
        std::uint64_t hash = 0;
    };

    void BuildIndexes();
    void PairBase(std::size_t i);
    // Reads and fingerprints the targets of one size, then orders them by
    // fingerprint so that the candidates of a base are one contiguous run.
    void ScreenSizeRange(std::size_t begin, std::size_t end);
    Fingerprint BaseFingerprint(std::size_t i, bool& sampleInBuffer);
    Fingerprint ReadInto(SampleBuffer& buffer, const std::string& path, std::uint64_t size);
    void Retire(const FileIdentity& identity);
    void ShowProgress(std::size_t i);

    SearchView& view_;
    YieldPacer& pacer_;
    const KTStringList& base_;
    const KTStringList& target_;
    PairingOptions options_;

    // Target indexes of non-empty files ordered by size then index; a size range
    // once screened is reordered by (readable first, fingerprint, index).
    std::vector<std::uint32_t> bySize_;
    // Each size range has a fixed start in bySize_, so one flag at that start marks the whole
    // range.
    std::vector<std::uint8_t> rangeScreened_;   // by position of a range's start
    std::vector<Fingerprint> targetPrints_;     // by target index
    std::vector<std::uint32_t> targetsById_;    // target indexes ordered by identity
    std::vector<std::uint32_t> basesById_;      // base indexes ordered by identity
    std::vector<std::uint8_t> retired_;         // by base index
    // Keyed by path, so a file read for several bases is reported once.
    std::set<std::string> reportedUnreadable_;  // each told to the view once

    SampleBuffer baseSample_{};
    SampleBuffer targetSample_{};

    std::int64_t found_ = 0;
    // bytes_ adds the size of each target found, so it counts the bytes held by copies.
    std::uint64_t bytes_ = 0;
};

DuplicatePairing::DuplicatePairing(SearchView& view, YieldPacer& pacer, const KTStringList& base,
                                   const KTStringList& target, const PairingOptions& options)
    : view_(view), pacer_(pacer), base_(base), target_(target), options_(options) {}

void DuplicatePairing::BuildIndexes() {
    // Indexes are stored as uint32_t, so larger lists cannot be indexed.
    if (base_.Count() > std::numeric_limits<std::uint32_t>::max() ||
        target_.Count() > std::numeric_limits<std::uint32_t>::max()) {
        throw std::length_error("too many files for one check");
    }
    const std::size_t m = target_.Count();
    bySize_.reserve(m);
    for (std::uint32_t j = 0; j < m; ++j) {
        // value is the listed size: empty files are left out, so zero-length files are never
        // paired.
        if (target_.At(j).value != 0) {
            bySize_.push_back(j);
        }
    }
    std::sort(bySize_.begin(), bySize_.end(), [this](std::uint32_t a, std::uint32_t b) {
        const auto sa = target_.At(a).value;
        const auto sb = target_.At(b).value;
        return sa != sb ? sa < sb : a < b;
    });
    rangeScreened_.assign(bySize_.size(), 0);
    targetPrints_.assign(m, Fingerprint{});
    targetsById_ = IndexesById(target_);
    // With one list on both sides, the target order is reused instead of sorting again.
    basesById_ = &base_ == &target_ ? targetsById_ : IndexesById(base_);
    retired_.assign(base_.Count(), 0);
}

void DuplicatePairing::Run() {
    const auto n = static_cast<std::int64_t>(base_.Count());
    const auto m = static_cast<std::int64_t>(target_.Count());
    // The counts are shown before the indexes are built, with no pairs yet.
    view_.ShowCounts(n, m, 0, 0);
    view_.SetStatus(texts::kStatusComparing);
    view_.RepaintWindow();
    view_.SetCompareProgress(texts::kFirstProgress);

    BuildIndexes();
    for (std::size_t i = 0; i < base_.Count(); ++i) {
        pacer_.Tick();
        if (base_.At(i).value == 0 || retired_[i] != 0) {
            continue;  // not a base: no progress step either
        }
        // A file is a base once, under its first name: its other names (hard
        // links) would report the same copies again.
        Retire(base_.At(i).identity);
        // The base's identity is retired before pairing, so its hard links later in the list are
        // skipped.
        PairBase(i);
        // Progress counts positions, not bases. For example, i = 499 shows "500", whether or not
        // every earlier entry was a base.
        if (i % 500 == 499) {
            ShowProgress(i);
        }
    }

    view_.ShowCounts(n, m, found_, bytes_);
    view_.SetCompareProgress("");
    view_.SetStatus(texts::kStatusDone);
    view_.RepaintStatus();
}

void DuplicatePairing::ShowProgress(std::size_t i) {
    view_.SetCompareProgress(std::to_string(i + 1) + texts::kProgressSuffix);
    view_.ShowCounts(static_cast<std::int64_t>(base_.Count()),
                     static_cast<std::int64_t>(target_.Count()), found_, bytes_);
    // pacer_.Yield() runs only at these points, while Tick runs on every step.
    pacer_.Yield();
}

void DuplicatePairing::PairBase(std::size_t i) {
    const auto& base = base_.At(i);
    const auto sizeLess = [this](std::uint32_t idx, std::uint64_t size) {
        return target_.At(idx).value < size;
    };
    const auto sizeGreater = [this](std::uint64_t size, std::uint32_t idx) {
        return size < target_.At(idx).value;
    };
    // For example, target sizes [10, 10, 20, 20, 20, 30] and a base of 20 give lo at position 2
    // and hi at position 5.
    const auto lo = std::lower_bound(bySize_.begin(), bySize_.end(), base.value, sizeLess);
    const auto hi = std::upper_bound(lo, bySize_.end(), base.value, sizeGreater);
    if (lo == hi) {
        return;
    }
    // The one file of its size, on both sides: nothing to read.
    if (hi - lo == 1 && target_.At(*lo).identity == base.identity) {
        return;
    }
    const auto begin = static_cast<std::size_t>(lo - bySize_.begin());
    const auto end = static_cast<std::size_t>(hi - bySize_.begin());
    // A range is read and sorted once; later bases of the same size reuse its fingerprints and
    // order.
    if (rangeScreened_[begin] == 0) {
        ScreenSizeRange(begin, end);
    }

    bool baseInBuffer = false;
    const Fingerprint print = BaseFingerprint(i, baseInBuffer);
    // An unreadable base cannot be proven to match anything.
    if (print.state != Sample::Ready) {
        return;
    }
    // Within a screened range the readable targets come first, by fingerprint.
    const auto printLess = [this](std::uint32_t idx, std::uint64_t hash) {
        return targetPrints_[idx].state == Sample::Ready && targetPrints_[idx].hash < hash;
    };
    const auto printGreater = [this](std::uint64_t hash, std::uint32_t idx) {
        return targetPrints_[idx].state != Sample::Ready || hash < targetPrints_[idx].hash;
    };
    const auto groupBegin = std::lower_bound(lo, hi, print.hash, printLess);
    const auto groupEnd = std::upper_bound(groupBegin, hi, print.hash, printGreater);

    std::string baseExt;
    bool baseExtKnown = false;
    const ListedFile baseFile{base.text, options_.baseRootLength, base.identity};
    // The compare's progress only ticks the pacer, so a long compare still yields.
    const CompareProgress tick = [this](std::uint64_t) { pacer_.Tick(); };
    for (auto it = groupBegin; it != groupEnd; ++it) {
        pacer_.Tick();
        const std::uint32_t j = *it;
        const auto& target = target_.At(j);
        if (target.identity == base.identity) {
            continue;  // a file is never its own copy
        }
        // The base's extension is worked out on the first candidate that needs it, then kept for
        // the rest of the run.
        if (view_.ReadSameExtensionOnly()) {
            if (!baseExtKnown) {
                baseExt = LowerCase(ExtensionOf(base.text));
                baseExtKnown = true;
            }
            if (LowerCase(ExtensionOf(target.text)) != baseExt) {
                continue;
            }
        }
        // The base fingerprint may have come from the target cache without loading bytes, so the
        // sample is read only once a candidate needs it. If that read fails, no candidate can
        // match.
        if (!baseInBuffer) {
            if (ReadInto(baseSample_, base.text, base.value).state != Sample::Ready) {
                return;
            }
            baseInBuffer = true;
        }
        // targetSample_ is overwritten for each candidate.
        if (ReadInto(targetSample_, target.text, target.value).state != Sample::Ready) {
            continue;
        }
        // Equal hashes can still come from different samples, so the whole sample buffers are
        // compared.
        if (std::memcmp(baseSample_.data(), targetSample_.data(), kSampleSize) != 0) {
            continue;
        }
        ListedFile targetFile{target.text, options_.targetRootLength, target.identity};
        // Without verifyContents, a pair rests on equal size and equal samples alone.
        if (options_.verifyContents && !ListedFilesEqual(baseFile, targetFile, tick)) {
            continue;
        }
        view_.AddDuplicatePair(baseFile, target.value, targetFile);
        ++found_;
        bytes_ += target.value;
        // Retiring the found copy's identity keeps it and its other names from later serving as
        // bases.
        Retire(target.identity);
    }
}

void DuplicatePairing::ScreenSizeRange(std::size_t begin, std::size_t end) {
    for (std::size_t p = begin; p < end; ++p) {
        pacer_.Tick();
        const std::uint32_t j = bySize_[p];
        const auto& target = target_.At(j);
        // Each fingerprint is stored by target index, so a later base with the same identity can
        // reuse it.
        targetPrints_[j] = ReadInto(targetSample_, target.text, target.value);
    }
    // The sort covers only this size range: readable first, then by hash, then by index.
    std::sort(bySize_.begin() + static_cast<std::ptrdiff_t>(begin),
              bySize_.begin() + static_cast<std::ptrdiff_t>(end),
              [this](std::uint32_t a, std::uint32_t b) {
                  const auto& pa = targetPrints_[a];
                  const auto& pb = targetPrints_[b];
                  const bool ra = pa.state == Sample::Ready;
                  const bool rb = pb.state == Sample::Ready;
                  if (ra != rb) {
                      return ra;
                  }
                  if (pa.hash != pb.hash) {
                      return pa.hash < pb.hash;
                  }
                  return a < b;
              });
    rangeScreened_[begin] = 1;
}

DuplicatePairing::Fingerprint DuplicatePairing::BaseFingerprint(std::size_t i,
                                                                bool& sampleInBuffer) {
    const auto& base = base_.At(i);
    // A base file that is also a target (one tree, or nested trees) was already
    // screened with its size range.
    const auto [first, last] = IdentityRange(targetsById_, target_, base.identity);
    for (auto it = first; it != last; ++it) {
        const Fingerprint& known = targetPrints_[*it];
        // The size must match too, so the reused fingerprint was taken over the same layout.
        if (known.state != Sample::Unknown && target_.At(*it).value == base.value) {
            return known;
        }
    }
    // The base sample is now in baseSample_, so PairBase does not read it again.
    sampleInBuffer = true;
    return ReadInto(baseSample_, base.text, base.value);
}

DuplicatePairing::Fingerprint DuplicatePairing::ReadInto(SampleBuffer& buffer,
                                                         const std::string& path,
                                                         std::uint64_t size) {
    // Zeroing first leaves the bytes past the sample at zero. That keeps the whole-buffer memcmp
    // consistent between two files of one size.
    buffer.fill(0);
    int error = 0;
    if (!ReadSample(buffer, path, size, &error)) {
        if (reportedUnreadable_.insert(path).second) {
            view_.NoteUnreadable(
                path, error != 0 ? platform::ErrorText(error) : "shorter than when it was listed");
        }
        return Fingerprint{Sample::Unreadable, 0};
    }
    return Fingerprint{Sample::Ready, HashSample(buffer, size)};
}

void DuplicatePairing::Retire(const FileIdentity& identity) {
    // Every name of the identity among the bases is flagged, including names the loop has not
    // reached yet.
    const auto [first, last] = IdentityRange(basesById_, base_, identity);
    for (auto it = first; it != last; ++it) {
        retired_[*it] = 1;
    }
}

}  // namespace

void PairDuplicates(SearchView& view, YieldPacer& pacer, const KTStringList& base,
                    const KTStringList& target, const PairingOptions& options) {
    // A fresh object per call, since its indexes are built for a single run.
    DuplicatePairing(view, pacer, base, target, options).Run();
}

}  // namespace pairsift
