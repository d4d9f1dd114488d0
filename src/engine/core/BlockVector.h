#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <vector>

namespace pairsift {

// Elements in blocks of 2^Bits. Growing never moves what is held, so a listing
// of millions never needs its size twice over for a moment, and the blocks an
// emptied tail leaves are given back. A block's pages count only once written.
template <typename T, unsigned Bits>
class BlockVector {
  public:
    static constexpr std::size_t kBlock = std::size_t{1} << Bits;

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    T& operator[](std::size_t i) { return blocks_[i >> Bits][i & (kBlock - 1)]; }
    const T& operator[](std::size_t i) const { return blocks_[i >> Bits][i & (kBlock - 1)]; }

    void push_back(const T& value) {
        if (size_ == blocks_.size() * kBlock) {
            blocks_.push_back(std::make_unique_for_overwrite<T[]>(kBlock));
        }
        (*this)[size_++] = value;
    }

    // Appends count elements that lie in one block, skipping the rest of the last
    // block where they do not fit in it; returns where they start.
    std::size_t AppendRun(const T* data, std::size_t count) {
        if (count > kBlock) {
            throw std::length_error("a run longer than a block");
        }
        if (count == 0) {
            return size_;
        }
        const std::size_t at = RunStart(size_, count);
        while (blocks_.size() * kBlock < at + count) {
            blocks_.push_back(std::make_unique_for_overwrite<T[]>(kBlock));
        }
        std::copy(data, data + count, &(*this)[at]);
        size_ = at + count;
        return at;
    }

    // Where a run of count elements goes that would start at i: there, or at the
    // next block where the rest of this one is too short.
    static std::size_t RunStart(std::size_t i, std::size_t count) {
        const std::size_t room = kBlock - (i & (kBlock - 1));
        return count <= room ? i : i + room;
    }

    // Keeps the first count elements and lets go of the blocks past them.
    void Truncate(std::size_t count) {
        size_ = count;
        blocks_.resize((count + kBlock - 1) / kBlock);
        blocks_.shrink_to_fit();
    }

  private:
    std::vector<std::unique_ptr<T[]>> blocks_;
    std::size_t size_ = 0;
};

}  // namespace pairsift
