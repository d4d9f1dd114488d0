#include "pairing/DuplicatePairing.h"

#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "compare/ListedFilesEqual.h"
#include "core/ListedFile.h"
#include "core/SearchTexts.h"
#include "pairing/BaseRetirement.h"
#include "pairing/CandidateIndex.h"
#include "pairing/IdentityOrder.h"
#include "pairing/PairingSides.h"
#include "pairing/ReadPlan.h"
#include "pairing/SampleReadAhead.h"
#include "pairing/UnreadableNotes.h"
#include "platform/Platform.h"
#include "text/TextUtils.h"

namespace pairsift {
namespace {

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
    int error = 0;
    return platform::OpenFolder(list.at(0).path.substr(0, rootLength), error);
}

// Runs once: each stage of Run builds what the later ones use.
class DuplicatePairing {
  public:
    DuplicatePairing(SearchView& view, YieldPacer& pacer, const PairingSides& sides)
        : view_(view), pacer_(pacer), sides_(sides), unreadable_(view) {}

    void Run();

  private:
    void ShowStart();
    void IndexTargets();
    // The identity orders and what hangs on them: the hard links of a file, and
    // which bases are retired.
    void IndexIdentities();
    void StartReads();
    void PairEachBase();
    void ShowEnd();
    void ShowProgress(std::size_t i);

    void PairBase(std::uint32_t i);
    // Takes the fingerprints of the targets of one size, then orders them by
    // fingerprint so that the candidates of a base are one contiguous run.
    void ScreenSizeRange(CandidateRange range);
    SampleFingerprint BaseFingerprint(std::uint32_t i);
    // Reports each target of the group that is a copy of base.
    void ReportCopies(const ListedEntry& base, CandidateRange group);
    SampleFingerprint Take(std::uint32_t read, const std::string& path);
    // The fingerprint of a target of a screened size range.
    const SampleFingerprint& TargetPrint(std::uint32_t j) const {
        return reads_->Taken(plan_.targetReads[j]);
    }

    SearchView& view_;
    YieldPacer& pacer_;
    const PairingSides sides_;
    std::optional<CandidateIndex> candidates_;
    std::optional<IdentityOrder> targetsById_;
    std::optional<BaseRetirement> retirement_;
    ReadPlan plan_;
    UnreadableNotes unreadable_;
    // The named folders, open while the samples are read (closed after reads_);
    // one tree has the base's alone.
    platform::UniqueFd baseRoot_;
    platform::UniqueFd targetRoot_;
    std::unique_ptr<SampleReadAhead> reads_;

    std::int64_t found_ = 0;
    std::uint64_t bytes_ = 0;
};

void DuplicatePairing::Run() {
    ShowStart();
    IndexTargets();
    if (!sides_.oneTree) {
        IndexIdentities();  // the plan of two trees looks up identities
    }
    StartReads();
    if (sides_.oneTree) {
        IndexIdentities();  // while the first samples are read
    }
    PairEachBase();
    reads_->Finish();  // a read that failed unasked fails the check too
    ShowEnd();
}

void DuplicatePairing::ShowStart() {
    view_.ShowCounts(static_cast<std::int64_t>(sides_.base.size()),
                     static_cast<std::int64_t>(sides_.target.size()), 0, 0);
    view_.SetStatus(texts::kStatusComparing);
    view_.RepaintWindow();
    view_.SetCompareProgress(texts::kFirstProgress);
}

void DuplicatePairing::IndexTargets() {
    if (sides_.base.size() > std::numeric_limits<std::uint32_t>::max() - 1 ||
        sides_.target.size() > std::numeric_limits<std::uint32_t>::max() - 1) {
        throw std::length_error("too many files for one check");
    }
    candidates_.emplace(sides_.target);
}

void DuplicatePairing::IndexIdentities() {
    targetsById_.emplace(sides_.target);
    retirement_.emplace(sides_, *targetsById_);
}

void DuplicatePairing::StartReads() {
    const PairingOptions& options = sides_.options;
    baseRoot_ = OpenRoot(sides_.base, options.baseRootLength);
    if (!sides_.oneTree) {
        targetRoot_ = OpenRoot(sides_.target, options.targetRootLength);
    }
    plan_ = ReadPlan::Make(sides_, *candidates_, sides_.oneTree ? nullptr : &*targetsById_,
                           baseRoot_.Get(), targetRoot_.Get());
    SampleReadAhead::Options reading;
    reading.ioThreads = options.ioThreads;
    reading.stop = options.stop;
    reads_ = std::make_unique<SampleReadAhead>(std::move(plan_.requests), std::move(reading));
}

void DuplicatePairing::PairEachBase() {
    const FileListing& bases = sides_.base;
    for (std::size_t i = 0; i < bases.size(); ++i) {
        pacer_.Tick();
        if (bases.at(i).size == 0 || retirement_->Retired(i)) {
            continue;  // not a base: no progress step either
        }
        // A file is a base once, under its first name: its other names (hard
        // links) would report the same copies again.
        retirement_->Retire(static_cast<std::uint32_t>(i));
        PairBase(retirement_->NameWithoutLinks(static_cast<std::uint32_t>(i)));
        if (i % 500 == 499) {
            ShowProgress(i);
        }
    }
}

void DuplicatePairing::ShowEnd() {
    view_.ShowCounts(static_cast<std::int64_t>(sides_.base.size()),
                     static_cast<std::int64_t>(sides_.target.size()), found_, bytes_);
    view_.SetCompareProgress("");
    view_.SetStatus(texts::kStatusDone);
    view_.RepaintStatus();
}

void DuplicatePairing::ShowProgress(std::size_t i) {
    view_.SetCompareProgress(std::to_string(i + 1) + texts::kProgressSuffix);
    view_.ShowCounts(static_cast<std::int64_t>(sides_.base.size()),
                     static_cast<std::int64_t>(sides_.target.size()), found_, bytes_);
    pacer_.Yield();
}

void DuplicatePairing::PairBase(std::uint32_t i) {
    const ListedEntry& base = sides_.base.at(i);
    const CandidateRange range = plan_.bases[i].candidates;
    if (!candidates_->HasCandidates(base, range)) {
        return;
    }
    if (!candidates_->Screened(range)) {
        ScreenSizeRange(range);
    }
    const SampleFingerprint print = BaseFingerprint(i);
    if (!print.Ready()) {
        return;
    }
    const auto printOf = [this](std::uint32_t j) -> const SampleFingerprint& {
        return TargetPrint(j);
    };
    ReportCopies(base, candidates_->Matching(range, print, printOf));
}

void DuplicatePairing::ScreenSizeRange(CandidateRange range) {
    for (std::uint32_t p = range.begin; p < range.end; ++p) {
        pacer_.Tick();
        const std::uint32_t j = candidates_->TargetAt(p);
        (void)Take(plan_.targetReads[j], sides_.target.at(j).path);
    }
    candidates_->Screen(
        range, [this](std::uint32_t j) -> const SampleFingerprint& { return TargetPrint(j); });
}

SampleFingerprint DuplicatePairing::BaseFingerprint(std::uint32_t i) {
    const ListedEntry& base = sides_.base.at(i);
    if (plan_.bases[i].read != ReadPlan::kNoRead) {
        return Take(plan_.bases[i].read, base.path);
    }
    // A base that is also a target of its size (one tree, or nested trees) was
    // screened with its size range.
    if (sides_.oneTree) {
        return TargetPrint(i);
    }
    const std::uint32_t j = targetsById_->FirstOfSize(base.identity, base.size);
    if (j != IdentityOrder::kNone) {
        return TargetPrint(j);
    }
    return SampleFingerprint{SampleFingerprint::State::Unreadable, 0, 0, 0};
}

void DuplicatePairing::ReportCopies(const ListedEntry& base, CandidateRange group) {
    const PairingOptions& options = sides_.options;
    std::string baseExt;
    bool baseExtKnown = false;
    const ListedFile baseFile{base.path, options.baseRootLength, base.identity};
    const CompareProgress tick = [this](std::uint64_t) { pacer_.Tick(); };
    for (std::uint32_t p = group.begin; p < group.end; ++p) {
        pacer_.Tick();
        const std::uint32_t j = candidates_->TargetAt(p);
        const ListedEntry& target = sides_.target.at(j);
        if (target.identity == base.identity) {
            continue;  // a file is never its own copy
        }
        if (options.sameExtensionOnly && options.sameExtensionOnly()) {
            if (!baseExtKnown) {
                baseExt = LowerCase(ExtensionOf(base.path));
                baseExtKnown = true;
            }
            if (LowerCase(ExtensionOf(target.path)) != baseExt) {
                continue;
            }
        }
        ListedFile targetFile{target.path, options.targetRootLength, target.identity};
        if (options.verifyContents &&
            !ListedFilesEqual(baseFile, targetFile, tick, options.followLinks)) {
            continue;
        }
        view_.AddDuplicatePair(baseFile, target.size, targetFile);
        ++found_;
        bytes_ += target.size;
        retirement_->RetireCopy(j);
    }
}

SampleFingerprint DuplicatePairing::Take(std::uint32_t read, const std::string& path) {
    const SampleFingerprint print = reads_->Take(read, [this] { pacer_.Tick(); });
    unreadable_.Note(path, print);
    return print;
}

}  // namespace

void PairDuplicates(SearchView& view, YieldPacer& pacer, const FileListing& base,
                    const FileListing& target, const PairingOptions& options) {
    DuplicatePairing(view, pacer, PairingSides{base, target, options, &base == &target}).Run();
}

}  // namespace pairsift
