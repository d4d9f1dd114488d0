#include "pairing/DuplicatePairing.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "compare/ListedFilesEqual.h"
#include "core/ListedFile.h"
#include "core/SearchTexts.h"
#include "pairing/SampleReadAhead.h"
#include "pairing/SampleReader.h"
#include "platform/Platform.h"
#include "text/TextUtils.h"

namespace pairsift {
namespace {

// Sorted as compact keys rather than through the listing, whose entries are far
// apart in memory: a sort of 100,000 files takes a few milliseconds instead of tens.
std::vector<std::uint32_t> IndexesById(const FileListing& list) {
    struct Keyed {
        FileIdentity identity;
        std::uint32_t index;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(list.size());
    for (std::uint32_t i = 0; i < list.size(); ++i) {
        keyed.push_back({list[i].identity, i});
    }
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        return a.identity != b.identity ? a.identity < b.identity : a.index < b.index;
    });
    std::vector<std::uint32_t> order;
    order.reserve(keyed.size());
    for (const Keyed& k : keyed) {
        order.push_back(k.index);
    }
    return order;
}

// The run of indexes in an identity-ordered vector whose entry is the given file.
auto IdentityRange(const std::vector<std::uint32_t>& byId, const FileListing& list,
                   const FileIdentity& identity) {
    const auto lower = std::lower_bound(
        byId.begin(), byId.end(), identity,
        [&list](std::uint32_t idx, const FileIdentity& id) { return list.at(idx).identity < id; });
    auto upper = lower;
    while (upper != byId.end() && list.at(*upper).identity == identity) {
        ++upper;
    }
    return std::pair{lower, upper};
}

// The order of fingerprints within a screened size range: readable first, then
// by value. The sort and the searches must both use it, or pairs go unfound.
std::tuple<bool, std::uint64_t, std::uint64_t> PrintKey(const SampleFingerprint& print) {
    return {!print.Ready(), print.high, print.low};
}

// Descriptors that must stay free beside a held named folder, for the readers'
// files and whatever else the program opens.
constexpr std::size_t kRootSpare = 32;

// The named folder of a listing, open; none where it cannot be opened or the
// descriptors are too few to spare one (its files are then reached from its path).
platform::UniqueFd OpenRoot(const FileListing& list, std::uint32_t rootLength) {
    if (list.size() == 0 || rootLength == 0 ||
        platform::FreeDescriptors(std::numeric_limits<std::size_t>::max()) <= kRootSpare) {
        return {};
    }
    return platform::OpenFolder(list.at(0).path.substr(0, rootLength)).value_or({});
}

// Runs once: Run builds the indexes and the reading plan it then uses.
class DuplicatePairing {
  public:
    DuplicatePairing(SearchView& view, YieldPacer& pacer, const FileListing& base,
                     const FileListing& target, const PairingOptions& options)
        : view_(view), pacer_(pacer), base_(base), target_(target), options_(options) {}

    void Run();

  private:
    static constexpr std::uint32_t kNoRead = std::numeric_limits<std::uint32_t>::max();

    // The range of bySize_ that holds the targets of the base's size.
    std::pair<std::size_t, std::size_t> SizeRange(const ListedEntry& base) const;
    // Whether base i has a candidate of its size that is not itself.
    bool HasCandidates(const ListedEntry& base, std::pair<std::size_t, std::size_t> range) const;
    // The size order, all the reading plan needs in one tree.
    void BuildIndexes();
    // The identity orders and what hangs on them: the hard links of a file, and
    // which bases are retired.
    void BuildIdentityIndexes();
    // The samples the loop will need, in the order it will need them: each
    // target's once, when the first base of its size comes, and each base's that
    // is not also a target of that size.
    std::vector<SampleReadAhead::Request> PlanReads();
    void PairBase(std::size_t i);
    // Takes the fingerprints of the targets of one size, then orders them by
    // fingerprint so that the candidates of a base are one contiguous run.
    void ScreenSizeRange(std::size_t begin, std::size_t end);
    SampleFingerprint BaseFingerprint(std::size_t i);
    SampleFingerprint Take(std::uint32_t read, const std::string& path);
    // The fingerprint of a target of a screened size range.
    const SampleFingerprint& TargetPrint(std::uint32_t j) const {
        return reads_->Taken(targetReads_[j]);
    }
    // Retires every base entry that names the file of base entry i.
    void RetireBase(std::uint32_t i);
    // Of the names of base entry i's file, the first reached through no link: a
    // file is never deleted through a link, so a base named through one would
    // keep its copies. i itself where every name is a link's.
    std::uint32_t NameWithoutLinks(std::uint32_t i) const;
    // Links the base entries of one file in a ring, and each target entry to a base
    // entry of its file, so that retiring costs no search.
    void LinkSameFiles();
    void ShowProgress(std::size_t i);

    SearchView& view_;
    YieldPacer& pacer_;
    const FileListing& base_;
    const FileListing& target_;
    PairingOptions options_;

    // Target indexes of non-empty files ordered by size then index; a size range
    // once screened is reordered by (readable first, fingerprint, index).
    std::vector<std::uint32_t> bySize_;
    std::vector<std::uint64_t> sizes_;         // the sizes of bySize_, for the searches
    std::vector<std::uint8_t> rangeScreened_;  // by position of a range's start
    std::vector<std::uint32_t> targetReads_;   // plan entry by target index
    std::vector<std::uint32_t> baseReads_;     // plan entry by base index
    std::vector<std::uint32_t> targetsById_;   // target indexes ordered by identity
    std::vector<std::uint32_t> basesById_;     // base indexes ordered by identity, two trees
    std::vector<std::uint8_t> retired_;        // by base index
    std::vector<std::uint32_t> sameFileNext_;  // by base index: next base of its file
    std::vector<std::uint32_t> baseOfTarget_;  // by target index, kNoRead: none
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges_;  // by base index
    std::set<std::string> reportedUnreadable_;                     // each told to the view once
    // The named folders, open while the samples are read (closed after reads_);
    // one tree has the base's alone.
    platform::UniqueFd baseRoot_;
    platform::UniqueFd targetRoot_;
    std::unique_ptr<SampleReadAhead> reads_;

    std::int64_t found_ = 0;
    std::uint64_t bytes_ = 0;
};

std::pair<std::size_t, std::size_t> DuplicatePairing::SizeRange(const ListedEntry& base) const {
    const auto [lo, hi] = std::equal_range(sizes_.begin(), sizes_.end(), base.size);
    return {static_cast<std::size_t>(lo - sizes_.begin()),
            static_cast<std::size_t>(hi - sizes_.begin())};
}

bool DuplicatePairing::HasCandidates(const ListedEntry& base,
                                     std::pair<std::size_t, std::size_t> range) const {
    const auto [begin, end] = range;
    // The one file of its size, on both sides: nothing to read.
    return begin != end &&
           !(end - begin == 1 && target_.at(bySize_[begin]).identity == base.identity);
}

void DuplicatePairing::BuildIndexes() {
    if (base_.size() > std::numeric_limits<std::uint32_t>::max() - 1 ||
        target_.size() > std::numeric_limits<std::uint32_t>::max() - 1) {
        throw std::length_error("too many files for one check");
    }
    const std::size_t m = target_.size();
    std::vector<std::pair<std::uint64_t, std::uint32_t>> keyed;  // size, index
    keyed.reserve(m);
    for (std::uint32_t j = 0; j < m; ++j) {
        if (target_[j].size != 0) {
            keyed.emplace_back(target_[j].size, j);
        }
    }
    std::sort(keyed.begin(), keyed.end());
    bySize_.reserve(keyed.size());
    sizes_.reserve(keyed.size());
    for (const auto& [size, j] : keyed) {
        bySize_.push_back(j);
        sizes_.push_back(size);
    }
    rangeScreened_.assign(bySize_.size(), 0);
}

void DuplicatePairing::BuildIdentityIndexes() {
    targetsById_ = IndexesById(target_);
    if (&base_ != &target_) {
        basesById_ = IndexesById(base_);  // one tree shares targetsById_
    }
    retired_.assign(base_.size(), 0);
    LinkSameFiles();
}

std::vector<SampleReadAhead::Request> DuplicatePairing::PlanReads() {
    std::vector<SampleReadAhead::Request> plan;
    plan.reserve(bySize_.size());
    targetReads_.assign(target_.size(), kNoRead);
    baseReads_.assign(base_.size(), kNoRead);
    ranges_.assign(base_.size(), {0, 0});
    std::vector<std::uint8_t> planned(bySize_.size(), 0);
    const bool oneTree = &base_ == &target_;
    if (oneTree) {
        // Every base is a target: one pass over the size order gives each its range.
        for (std::size_t p = 0; p < bySize_.size();) {
            std::size_t q = p + 1;
            while (q < bySize_.size() && sizes_[q] == sizes_[p]) {
                ++q;
            }
            for (std::size_t r = p; r < q; ++r) {
                ranges_[bySize_[r]] = {static_cast<std::uint32_t>(p),
                                       static_cast<std::uint32_t>(q)};
            }
            p = q;
        }
    }
    for (std::size_t i = 0; i < base_.size(); ++i) {
        const auto& base = base_.at(i);
        if (base.size == 0) {
            continue;
        }
        if (!oneTree) {
            const auto found = SizeRange(base);
            ranges_[i] = {static_cast<std::uint32_t>(found.first),
                          static_cast<std::uint32_t>(found.second)};
        }
        const std::pair<std::size_t, std::size_t> range = ranges_[i];
        if (!HasCandidates(base, range)) {
            continue;
        }
        if (planned[range.first] == 0) {
            planned[range.first] = 1;
            for (std::size_t p = range.first; p < range.second; ++p) {
                const auto& target = target_.at(bySize_[p]);
                targetReads_[bySize_[p]] = static_cast<std::uint32_t>(plan.size());
                plan.push_back({&target.path, target.size, options_.targetRootLength,
                                options_.followLinks,
                                (&target_ == &base_ ? baseRoot_ : targetRoot_).Get()});
            }
        }
        // A base that is also a target of its size is read with its range; in one
        // tree every base is.
        if (oneTree) {
            continue;
        }
        const auto [first, last] = IdentityRange(targetsById_, target_, base.identity);
        const bool screened = std::any_of(
            first, last, [&](std::uint32_t j) { return target_.at(j).size == base.size; });
        if (!screened) {
            baseReads_[i] = static_cast<std::uint32_t>(plan.size());
            plan.push_back({&base.path, base.size, options_.baseRootLength, options_.followLinks,
                            baseRoot_.Get()});
        }
    }
    if (plan.size() >= kNoRead) {
        throw std::length_error("too many files for one check");
    }
    return plan;
}

void DuplicatePairing::Run() {
    const auto n = static_cast<std::int64_t>(base_.size());
    const auto m = static_cast<std::int64_t>(target_.size());
    view_.ShowCounts(n, m, 0, 0);
    view_.SetStatus(texts::kStatusComparing);
    view_.RepaintWindow();
    view_.SetCompareProgress(texts::kFirstProgress);

    BuildIndexes();
    const bool oneTree = &target_ == &base_;
    if (!oneTree) {
        BuildIdentityIndexes();  // the plan of two trees looks up identities
    }
    baseRoot_ = OpenRoot(base_, options_.baseRootLength);
    if (!oneTree) {
        targetRoot_ = OpenRoot(target_, options_.targetRootLength);
    }
    SampleReadAhead::Options reading;
    reading.ioThreads = options_.ioThreads;
    reading.stop = options_.stop;
    reads_ = std::make_unique<SampleReadAhead>(PlanReads(), std::move(reading));
    if (oneTree) {
        BuildIdentityIndexes();  // while the first samples are read
    }
    for (std::size_t i = 0; i < base_.size(); ++i) {
        pacer_.Tick();
        if (base_.at(i).size == 0 || retired_[i] != 0) {
            continue;  // not a base: no progress step either
        }
        // A file is a base once, under its first name: its other names (hard
        // links) would report the same copies again.
        RetireBase(static_cast<std::uint32_t>(i));
        PairBase(NameWithoutLinks(static_cast<std::uint32_t>(i)));
        if (i % 500 == 499) {
            ShowProgress(i);
        }
    }

    reads_->Finish();  // a read that failed unasked fails the check too
    view_.ShowCounts(n, m, found_, bytes_);
    view_.SetCompareProgress("");
    view_.SetStatus(texts::kStatusDone);
    view_.RepaintStatus();
}

void DuplicatePairing::ShowProgress(std::size_t i) {
    view_.SetCompareProgress(std::to_string(i + 1) + texts::kProgressSuffix);
    view_.ShowCounts(static_cast<std::int64_t>(base_.size()),
                     static_cast<std::int64_t>(target_.size()), found_, bytes_);
    pacer_.Yield();
}

void DuplicatePairing::PairBase(std::size_t i) {
    const auto& base = base_.at(i);
    const std::pair<std::size_t, std::size_t> range = ranges_[i];
    if (!HasCandidates(base, range)) {
        return;
    }
    const auto [begin, end] = range;
    if (rangeScreened_[begin] == 0) {
        ScreenSizeRange(begin, end);
    }
    const SampleFingerprint print = BaseFingerprint(i);
    if (!print.Ready()) {
        return;
    }
    const auto key = PrintKey(print);
    const auto lo = bySize_.begin() + static_cast<std::ptrdiff_t>(begin);
    const auto hi = bySize_.begin() + static_cast<std::ptrdiff_t>(end);
    const auto groupBegin = std::lower_bound(lo, hi, key, [&](std::uint32_t idx, const auto& k) {
        return PrintKey(TargetPrint(idx)) < k;
    });
    const auto groupEnd = std::upper_bound(
        groupBegin, hi, key,
        [&](const auto& k, std::uint32_t idx) { return k < PrintKey(TargetPrint(idx)); });

    std::string baseExt;
    bool baseExtKnown = false;
    const ListedFile baseFile{base.path, options_.baseRootLength, base.identity};
    const CompareProgress tick = [this](std::uint64_t) { pacer_.Tick(); };
    for (auto it = groupBegin; it != groupEnd; ++it) {
        pacer_.Tick();
        const std::uint32_t j = *it;
        const auto& target = target_.at(j);
        if (target.identity == base.identity) {
            continue;  // a file is never its own copy
        }
        if (options_.sameExtensionOnly && options_.sameExtensionOnly()) {
            if (!baseExtKnown) {
                baseExt = LowerCase(ExtensionOf(base.path));
                baseExtKnown = true;
            }
            if (LowerCase(ExtensionOf(target.path)) != baseExt) {
                continue;
            }
        }
        ListedFile targetFile{target.path, options_.targetRootLength, target.identity};
        if (options_.verifyContents &&
            !ListedFilesEqual(baseFile, targetFile, tick, options_.followLinks)) {
            continue;
        }
        view_.AddDuplicatePair(baseFile, target.size, targetFile);
        ++found_;
        bytes_ += target.size;
        if (baseOfTarget_[j] != kNoRead) {
            RetireBase(baseOfTarget_[j]);
        }
    }
}

void DuplicatePairing::ScreenSizeRange(std::size_t begin, std::size_t end) {
    for (std::size_t p = begin; p < end; ++p) {
        pacer_.Tick();
        const std::uint32_t j = bySize_[p];
        (void)Take(targetReads_[j], target_.at(j).path);
    }
    std::sort(bySize_.begin() + static_cast<std::ptrdiff_t>(begin),
              bySize_.begin() + static_cast<std::ptrdiff_t>(end),
              [this](std::uint32_t a, std::uint32_t b) {
                  const auto ka = PrintKey(TargetPrint(a));
                  const auto kb = PrintKey(TargetPrint(b));
                  return ka != kb ? ka < kb : a < b;
              });
    rangeScreened_[begin] = 1;
}

SampleFingerprint DuplicatePairing::BaseFingerprint(std::size_t i) {
    const auto& base = base_.at(i);
    if (baseReads_[i] != kNoRead) {
        return Take(baseReads_[i], base.path);
    }
    // A base that is also a target of its size (one tree, or nested trees) was
    // screened with its size range.
    if (&base_ == &target_) {
        return TargetPrint(static_cast<std::uint32_t>(i));
    }
    const auto [first, last] = IdentityRange(targetsById_, target_, base.identity);
    for (auto it = first; it != last; ++it) {
        if (target_.at(*it).size == base.size) {
            return TargetPrint(*it);
        }
    }
    return SampleFingerprint{SampleFingerprint::State::Unreadable, 0, 0, 0};
}

SampleFingerprint DuplicatePairing::Take(std::uint32_t read, const std::string& path) {
    const SampleFingerprint print = reads_->Take(read, [this] { pacer_.Tick(); });
    if (print.state == SampleFingerprint::State::Unreadable &&
        reportedUnreadable_.insert(path).second) {
        view_.NoteUnreadable(path, print.error == kNotARegularFile ? "not a regular file any more"
                                   : print.error != 0 ? platform::ErrorText(print.error)
                                                      : "shorter than when it was listed");
    }
    return print;
}

void DuplicatePairing::RetireBase(std::uint32_t i) {
    std::uint32_t k = i;
    do {
        retired_[k] = 1;
        k = sameFileNext_[k];
    } while (k != i);
}

std::uint32_t DuplicatePairing::NameWithoutLinks(std::uint32_t i) const {
    if (!base_.at(i).throughLink) {
        return i;
    }
    // The ring runs from the first name on, in listing order.
    for (std::uint32_t k = sameFileNext_[i]; k != i; k = sameFileNext_[k]) {
        if (!base_.at(k).throughLink) {
            return k;
        }
    }
    return i;
}

void DuplicatePairing::LinkSameFiles() {
    const std::vector<std::uint32_t>& basesById = &base_ == &target_ ? targetsById_ : basesById_;
    sameFileNext_.resize(base_.size());
    for (std::size_t p = 0; p < basesById.size();) {
        std::size_t q = p + 1;
        while (q < basesById.size() &&
               base_.at(basesById[q]).identity == base_.at(basesById[p]).identity) {
            ++q;
        }
        for (std::size_t r = p; r < q; ++r) {
            sameFileNext_[basesById[r]] = basesById[r + 1 < q ? r + 1 : p];
        }
        p = q;
    }
    baseOfTarget_.assign(target_.size(), kNoRead);
    if (&base_ == &target_) {
        for (std::uint32_t j = 0; j < target_.size(); ++j) {
            baseOfTarget_[j] = j;
        }
        return;
    }
    // Both orders are by identity: one pass matches them.
    std::size_t b = 0;
    for (const std::uint32_t j : targetsById_) {
        const FileIdentity& id = target_.at(j).identity;
        while (b < basesById.size() && base_.at(basesById[b]).identity < id) {
            ++b;
        }
        if (b < basesById.size() && base_.at(basesById[b]).identity == id) {
            baseOfTarget_[j] = basesById[b];
        }
    }
}

}  // namespace

void PairDuplicates(SearchView& view, YieldPacer& pacer, const FileListing& base,
                    const FileListing& target, const PairingOptions& options) {
    DuplicatePairing(view, pacer, base, target, options).Run();
}

}  // namespace pairsift
