#include "pairing/DuplicatePairing.h"

#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

#include "compare/ListedFilesEqual.h"
#include "core/ListedFile.h"
#include "core/SearchTexts.h"
#include "pairing/BaseRetirement.h"
#include "pairing/CandidateIndex.h"
#include "pairing/IdentityOrder.h"
#include "pairing/PairingSamples.h"
#include "pairing/PairingSides.h"
#include "text/TextUtils.h"

namespace pairsift {
namespace {

// Runs once: each stage of Run builds what the later ones use.
class DuplicatePairing {
  public:
    DuplicatePairing(SearchView& view, YieldPacer& pacer, const PairingSides& sides)
        : view_(view), pacer_(pacer), sides_(sides) {}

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
    // The fingerprint of a target of a screened size range.
    const SampleFingerprint& TargetPrint(std::uint32_t j) const { return samples_->TargetPrint(j); }

    SearchView& view_;
    YieldPacer& pacer_;
    const PairingSides sides_;
    std::optional<CandidateIndex> candidates_;
    std::optional<IdentityOrder> targetsById_;
    std::optional<BaseRetirement> retirement_;
    std::optional<PairingSamples> samples_;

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
    samples_->Finish();  // a read that failed unasked fails the check too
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
    samples_.emplace(sides_, *candidates_, sides_.oneTree ? nullptr : &*targetsById_, view_,
                     pacer_);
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
    const CandidateRange range = samples_->CandidatesOf(i);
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
        (void)samples_->TakeTarget(candidates_->TargetAt(p));
    }
    candidates_->Screen(
        range, [this](std::uint32_t j) -> const SampleFingerprint& { return TargetPrint(j); });
}

SampleFingerprint DuplicatePairing::BaseFingerprint(std::uint32_t i) {
    if (samples_->HasOwnSample(i)) {
        return samples_->TakeBase(i);
    }
    // A base that is also a target of its size (one tree, or nested trees) was
    // screened with its size range.
    if (sides_.oneTree) {
        return TargetPrint(i);
    }
    const ListedEntry& base = sides_.base.at(i);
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

}  // namespace

void PairDuplicates(SearchView& view, YieldPacer& pacer, const FileListing& base,
                    const FileListing& target, const PairingOptions& options) {
    DuplicatePairing(view, pacer, PairingSides{base, target, options, &base == &target}).Run();
}

}  // namespace pairsift
