#pragma once

#include <cstdint>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace pairsift {

// The devices a listing's files lie on, each once: a file keeps its device's
// index, 31 bits where the device itself takes 64.
class DeviceTable {
  public:
    static constexpr std::uint32_t kMost = std::uint32_t{1} << 31;

    std::uint64_t At(std::uint32_t index) const { return devices_[index]; }

    // The index of device, added where it is new. Most files lie on the device
    // of the file before them.
    std::uint32_t IndexOf(std::uint64_t device) {
        if (last_ < devices_.size() && devices_[last_] == device) {
            return last_;
        }
        const auto found = indexes_.find(device);
        if (found != indexes_.end()) {
            last_ = found->second;
            return last_;
        }
        if (devices_.size() >= kMost) {
            throw std::length_error("too many file systems for one listing");
        }
        last_ = static_cast<std::uint32_t>(devices_.size());
        devices_.push_back(device);
        indexes_.emplace(device, last_);
        return last_;
    }

  private:
    std::vector<std::uint64_t> devices_;
    std::unordered_map<std::uint64_t, std::uint32_t> indexes_;
    std::uint32_t last_ = 0;
};

}  // namespace pairsift
