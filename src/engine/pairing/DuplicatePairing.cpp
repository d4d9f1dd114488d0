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
#include "pairing/SampleRequest.h"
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
    void ScreenGroup(std::uint32_t group);
    SampleFingerprint BaseFingerprint(std::uint32_t i);
    // Reports each target of the run that is a copy of base entry i.
    void ReportCopies(std::uint32_t i, CandidateRange run);
    // The fingerprint of a target of a screened group.
    SampleFingerprint TargetPrint(std::uint32_t j) const { return samples_->TargetPrint(j); }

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
    if (sides_.base.size() > SampleRequest::kMostEntries ||
        sides_.target.size() > SampleRequest::kMostEntries) {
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
        if (bases.Size(i) == 0 || retirement_->Retired(i)) {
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
    const std::uint32_t group = samples_->GroupOf(i);
    if (!candidates_->HasCandidates(sides_.base.Identity(i), group)) {
        return;
    }
    if (!candidates_->Screened(group)) {
        ScreenGroup(group);
    }
    const SampleFingerprint print = BaseFingerprint(i);
    if (!print.Ready()) {
        return;
    }
    const auto printOf = [this](std::uint32_t j) { return TargetPrint(j); };
    ReportCopies(i, candidates_->Matching(group, print, printOf));
}

void DuplicatePairing::ScreenGroup(std::uint32_t group) {
    const CandidateRange range = candidates_->Range(group);
    for (std::uint32_t p = range.begin; p < range.end; ++p) {
        pacer_.Tick();
        (void)samples_->TakeTarget(candidates_->TargetAt(p));
    }
    candidates_->Screen(group, [this](std::uint32_t j) { return TargetPrint(j); });
}

SampleFingerprint DuplicatePairing::BaseFingerprint(std::uint32_t i) {
    if (samples_->HasOwnSample(i)) {
        return samples_->TakeBase(i);
    }
    // A base that is also a target of its size (one tree, or nested trees) was
    // screened with its group.
    if (sides_.oneTree) {
        return TargetPrint(i);
    }
    const std::uint32_t j = targetsById_->FirstOfSize(sides_.base.Identity(i), sides_.base.Size(i));
    if (j != IdentityOrder::kNone) {
        return TargetPrint(j);
    }
    return SampleFingerprint{SampleFingerprint::State::Unreadable, 0, 0, 0};
}

void DuplicatePairing::ReportCopies(std::uint32_t i, CandidateRange run) {
    const PairingOptions& options = sides_.options;
    const FileListing& bases = sides_.base;
    const FileListing& targets = sides_.target;
    const FileIdentity identity = bases.Identity(i);
    std::string baseExt;
    bool baseExtKnown = false;
    // Made for the first copy: most bases have none.
    std::optional<ListedFile> baseFile;
    const CompareProgress tick = [this](std::uint64_t) { pacer_.Tick(); };
    for (std::uint32_t p = run.begin; p < run.end; ++p) {
        pacer_.Tick();
        const std::uint32_t j = candidates_->TargetAt(p);
        const FileIdentity targetIdentity = targets.Identity(j);
        if (targetIdentity == identity) {
            continue;  // a file is never its own copy
        }
        if (options.sameExtensionOnly && options.sameExtensionOnly()) {
            if (!baseExtKnown) {
                baseExt = LowerCase(ExtensionOf(bases.Name(i)));
                baseExtKnown = true;
            }
            if (LowerCase(ExtensionOf(targets.Name(j))) != baseExt) {
                continue;
            }
        }
        if (!baseFile) {
            baseFile = ListedFile{bases.Path(i), options.baseRootLength, identity};
        }
        const ListedFile targetFile{targets.Path(j), options.targetRootLength, targetIdentity};
        if (options.verifyContents &&
            !ListedFilesEqual(*baseFile, targetFile, tick, options.followLinks)) {
            continue;
        }
        const std::uint64_t size = targets.Size(j);
        view_.AddDuplicatePair(*baseFile, size, targetFile);
        ++found_;
        bytes_ += size;
        retirement_->RetireCopy(j);
    }
}

}  // namespace

void PairDuplicates(SearchView& view, YieldPacer& pacer, const FileListing& base,
                    const FileListing& target, const PairingOptions& options) {
    DuplicatePairing(view, pacer, PairingSides{base, target, options, &base == &target}).Run();
}

}  // namespace pairsift
