// A tree of any number of files that exists only in memory, shaped like the
// bench generator's (base/ and target/, each 8 x 8 x 4 folders, names such as
// file00000123.jpg, log-normal sizes, copies across the two trees), walked through the
// real FolderTree as one reader would walk it, with a sample fingerprint for each
// file in place of its read. Files are made folder by folder as the walk asks for
// them, so what a run holds is the listing's, not the tree's.
//
// File g lies in leaf folder g % 512 (base/ holds leaves 0..255, target/ the
// rest, in the walk's order). Files g and g + 256 of a pair of 256-file chunks
// are partners: a copy (same size and sample), a copy that differs in its middle
// only (same sample), a file of the same size and another sample, or unrelated.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "RecordingView.h"
#include "core/FileListing.h"
#include "listing/FolderTree.h"
#include "pairing/SampleFingerprint.h"

namespace pairsift::test {

class FakeTree {
  public:
    static constexpr std::uint64_t kLeaves = 512;
    static constexpr std::uint64_t kChunk = kLeaves / 2;

    explicit FakeTree(std::uint64_t files)
        : files_(files), groupSize_(std::min<std::uint64_t>(3000, files / 10)) {}

    std::uint64_t Files() const { return files_; }

    // Walks the tree under root (ending in "/") into list, each folder read and
    // then listed at once, as a walk with one reader lists it.
    void Walk(FileListing& list, const std::string& root) const {
        FolderTree tree;
        FolderNode& top = tree.Top();
        Read(top, 0, 0);
        const WalkOptions options;
        tree.StartListing(list, root, options);
        std::vector<std::pair<FolderNode*, std::uint64_t>> pending;  // node, path code
        Queue(top, 0, pending);
        while (!pending.empty()) {
            const auto [node, code] = pending.back();
            pending.pop_back();
            Read(*node, Depth(code), code);
            node->MarkRead();
            Queue(*node, code, pending);
            tree.ListRead();
        }
        tree.ListRest();
    }

    // What reading file entry of list gives: the fake file's fingerprint.
    SampleFingerprint Print(const FileListing& list, std::uint32_t entry) const {
        const std::uint64_t g = list.Identity(entry).inode - 1;
        if (Unreadable(g)) {
            return SampleFingerprint{SampleFingerprint::State::Unreadable, 5, 0, 0};
        }
        const std::uint64_t key = SameSample(g) ? g - kChunk : g;
        return SampleFingerprint{SampleFingerprint::State::Ready, 0, Mix(key ^ 0x5A5A), Mix(key)};
    }

    // Calls f(path, size, identity) for each file under root, in the walk's order.
    template <typename F>
    void ForEachFile(const std::string& root, const F& f) const {
        for (std::uint64_t leaf = 0; leaf < kLeaves; ++leaf) {
            const std::string folder = root + LeafPath(leaf);
            for (const auto& [name, g] : LeafFiles(leaf)) {
                f(folder + name, Size(g), FileIdentity{1 + leaf / kChunk, g + 1});
            }
        }
    }

    // The pairs a check of the tree under root reports, one tree or base/ against
    // target/, when it wants the files for which wanted(name, size) holds and
    // compares samples alone: each file and its copy in the target tree, where
    // both are wanted, readable and not empty, in the listing's order.
    template <typename Wanted>
    std::vector<ReportedPair> Pairs(const std::string& root, const Wanted& wanted) const {
        std::vector<ReportedPair> pairs;
        for (std::uint64_t leaf = 0; leaf < kChunk; ++leaf) {
            for (const auto& [name, g] : LeafFiles(leaf)) {
                const std::uint64_t copy = g + kChunk;
                if (copy >= files_ || !SameSample(copy) || Size(g) == 0 || Unreadable(g) ||
                    Unreadable(copy) || !wanted(name, Size(g)) || !wanted(Name(copy), Size(copy))) {
                    continue;
                }
                pairs.push_back({root + LeafPath(leaf) + name, Size(g),
                                 root + LeafPath(copy % kLeaves) + Name(copy)});
            }
        }
        return pairs;
    }

  private:
    enum class Kind { Unrelated, Copy, MiddleDiffers, SameSize };

    static std::uint64_t Mix(std::uint64_t x) {
        x += 0x9E3779B97F4A7C15ULL;
        x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
        x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
        return x ^ (x >> 31);
    }
    static bool Later(std::uint64_t g) { return (g / kChunk) % 2 == 1; }

    // Of the pair whose first file is g.
    Kind KindOf(std::uint64_t g) const {
        if (g < groupSize_ || g + kChunk >= files_) {
            return Kind::Unrelated;
        }
        const std::uint64_t roll = Mix(g ^ 0xC0FFEE) % 100;
        if (roll < 15) {
            return Kind::Copy;
        }
        if (roll < 20) {
            return LogNormal(g) > 16384 ? Kind::MiddleDiffers : Kind::Unrelated;
        }
        return roll < 25 ? Kind::SameSize : Kind::Unrelated;
    }
    Kind PartnerKind(std::uint64_t g) const {
        return Later(g) ? KindOf(g - kChunk) : Kind::Unrelated;
    }
    bool SameSample(std::uint64_t g) const {
        const Kind kind = PartnerKind(g);
        return kind == Kind::Copy || kind == Kind::MiddleDiffers;
    }
    bool Unreadable(std::uint64_t g) const { return Mix(g ^ 0xBAD) % 1000 == 7; }

    // Log-normal around 4 KiB, capped at 1 MiB, as the generator draws them.
    static std::uint64_t LogNormal(std::uint64_t g) {
        const double u1 = static_cast<double>(Mix(g ^ 1) >> 11) / 9007199254740992.0;
        const double u2 = static_cast<double>(Mix(g ^ 2) >> 11) / 9007199254740992.0;
        const double z = std::sqrt(-2 * std::log(u1 + 1e-12)) * std::cos(2 * M_PI * u2);
        return static_cast<std::uint64_t>(
            std::min(1048576.0, std::exp(std::log(4096.0) + 1.5 * z)));
    }
    std::uint64_t Size(std::uint64_t g) const {
        if (g < groupSize_) {
            return 65536;  // a group of thousands of one size, all different
        }
        return PartnerKind(g) != Kind::Unrelated ? Size(g - kChunk) : LogNormal(g);
    }
    std::string Name(std::uint64_t g) const {
        static const char* const kExtensions[] = {".jpg", ".png", ".gif", ".mp4", ".avi",
                                                  ".zip", ".mp3", ".txt", ".exe", ".JPG"};
        // A copy mostly keeps its extension, as real copies do.
        const bool ownExtension = PartnerKind(g) == Kind::Unrelated || Mix(g ^ 3) % 5 == 0;
        const std::uint64_t from = ownExtension ? g : g - kChunk;
        // Of one width, so that byte order is the order of g.
        char name[32];
        std::snprintf(name, sizeof name, "file%08llu%s", static_cast<unsigned long long>(g),
                      kExtensions[Mix(from ^ 4) % 10]);
        return name;
    }

    // The files of a leaf folder, in byte order of their names.
    std::vector<std::pair<std::string, std::uint64_t>> LeafFiles(std::uint64_t leaf) const {
        std::vector<std::pair<std::string, std::uint64_t>> files;
        for (std::uint64_t g = leaf; g < files_; g += kLeaves) {
            files.emplace_back(Name(g), g);
        }
        return files;
    }
    static std::string LeafPath(std::uint64_t leaf) {
        char path[48];
        std::snprintf(path, sizeof path, "%s/d%u/e%u/f%u/", leaf < kChunk ? "base" : "target",
                      static_cast<unsigned>(leaf % kChunk / 32),
                      static_cast<unsigned>(leaf % 32 / 4), static_cast<unsigned>(leaf % 4));
        return path;
    }

    // A folder by its path code: the index of each level, from the top, 4 bits
    // a level, the depth in the lowest bits.
    static unsigned Depth(std::uint64_t code) { return static_cast<unsigned>(code & 7); }
    static std::uint64_t Child(std::uint64_t code, std::uint64_t index) {
        const unsigned depth = Depth(code);
        return ((code >> 3 | index << (4 * depth)) << 3) | (depth + 1);
    }
    static std::uint64_t Level(std::uint64_t code, unsigned level) {
        return (code >> 3 >> (4 * level)) & 15;
    }

    // Fills node as a reader would: its folders' entries and nodes, or its files.
    void Read(FolderNode& node, unsigned depth, std::uint64_t code) const {
        static const char kLevelNames[] = {'\0', 'd', 'e', 'f'};
        static const unsigned kWidths[] = {2, 8, 8, 4};
        node.opened = true;
        node.identity = FileIdentity{100, code + 1};
        if (depth == 4) {
            const std::uint64_t leaf =
                Level(code, 0) * kChunk + Level(code, 1) * 32 + Level(code, 2) * 4 + Level(code, 3);
            for (auto& [name, g] : LeafFiles(leaf)) {
                platform::DirectoryEntry entry;
                entry.name = std::move(name);
                entry.kind = platform::EntryKind::RegularFile;
                entry.size = Size(g);
                entry.identity = FileIdentity{1 + leaf / kChunk, g + 1};
                node.entries.push_back(std::move(entry));
            }
            return;
        }
        for (unsigned i = 0; i < kWidths[depth]; ++i) {
            platform::DirectoryEntry entry;
            entry.name = depth == 0 ? (i == 0 ? "base" : "target")
                                    : std::string(1, kLevelNames[depth]) + std::to_string(i);
            entry.kind = platform::EntryKind::Directory;
            auto child = std::make_unique<FolderNode>();
            child->name = entry.name;
            child->parent = &node;
            node.children.push_back(std::move(child));
            node.entries.push_back(std::move(entry));
        }
    }
    // Queues the node's folders, the first to be taken next: depth first.
    static void Queue(FolderNode& node, std::uint64_t code,
                      std::vector<std::pair<FolderNode*, std::uint64_t>>& pending) {
        for (std::size_t i = node.children.size(); i-- > 0;) {
            pending.emplace_back(node.children[i].get(), Child(code, i));
        }
    }

    std::uint64_t files_;
    std::uint64_t groupSize_;
};

}  // namespace pairsift::test
