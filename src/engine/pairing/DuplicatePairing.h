#pragma once

#include <cstdint>
#include <functional>
#include <stop_token>

#include "core/FileListing.h"
#include "core/SearchView.h"
#include "core/YieldPacer.h"
#include "pairing/SampleFingerprint.h"

namespace pairsift {

struct PairingOptions {
    // How many leading bytes of each side's paths are its named folder.
    std::uint32_t baseRootLength = 0;
    std::uint32_t targetRootLength = 0;
    // A pair whose samples agree counts only once its whole contents do.
    bool verifyContents = false;
    // The check followed links below the named folders: so does the verification.
    bool followLinks = false;
    // Whether a pair needs the same extension on both sides (in any case). Asked
    // anew for every candidate pair: the window's switch may be flipped during a
    // yield. None: any extension.
    std::function<bool()> sameExtensionOnly;
    // Samples read at once; 1 reads one after another on the calling thread.
    unsigned ioThreads = 1;
    // Once requested, the readers end and the pairing throws CheckStopped.
    std::stop_token stop;
    // Gives the sample fingerprint of a listing's entry in place of reading its
    // file, for benchmarks and tests of listings that stand for no files on disk.
    // Called on the reading threads. None: the files are read.
    std::function<SampleFingerprint(const FileListing& listing, std::uint32_t entry)> readSample;
};

// The second half of a check: reports every base-target pair of distinct files
// with equal size and equal sample, in the order of trying each base entry against
// each target entry in turn. It reaches that order without the n x m cost: targets
// are indexed by size, and each file's sample is read once per check, ahead of
// need on a few I/O threads, and kept as a 128-bit fingerprint; two samples are
// equal when sizes and fingerprints are. (A collision, far below 2^-100 on any real
// tree, could at worst list a pair that the deletion's proof then keeps.)
//
// A file is taken as a base once, under its first name (its hard links are retired
// with it). A file reported as a target copy is retired as a base (found by identity), so a
// group of equal files under one folder is reported once, under its first member,
// and deleting every target copy always leaves one copy of a group.
//
// target may be the same object as base when both sides are one tree.
void PairDuplicates(SearchView& view, YieldPacer& pacer, const FileListing& base,
                    const FileListing& target, const PairingOptions& options);

}  // namespace pairsift
