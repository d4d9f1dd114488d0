#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "core/BlockVector.h"
#include "core/DeviceTable.h"
#include "core/FileIdentity.h"
#include "core/ListedEntry.h"

namespace pairsift {

// The files of a walk in listing order. The walk appends, the selection filters
// in place keeping that order, and the pairing reads by index: that order is what
// makes the results the same for any number of readers.
//
// Each folder is kept once (its parent and its name), and a file as its size,
// identity, folder and name: 32 bytes and the name's own, where a path of its own
// would take a hundred. A path is made on demand, the very bytes the system gave.
class FileListing {
  public:
    using Folder = std::uint32_t;
    static constexpr Folder kNoFolder = std::numeric_limits<Folder>::max();

    class Iterator {
      public:
        using value_type = ListedEntry;
        using difference_type = std::ptrdiff_t;
        using iterator_category = std::input_iterator_tag;

        Iterator(const FileListing* list, std::size_t i) : list_(list), i_(i) {}
        ListedEntry operator*() const { return (*list_)[i_]; }
        Iterator& operator++() {
            ++i_;
            return *this;
        }
        friend bool operator==(const Iterator&, const Iterator&) = default;

      private:
        const FileListing* list_;
        std::size_t i_;
    };

    FileListing() = default;
    // Files by their whole paths (see Add).
    FileListing(std::initializer_list<ListedEntry> entries);

    // A named folder, by its path ending in "/", where parent is kNoFolder; else a
    // folder of parent, by its name.
    Folder AddFolder(Folder parent, std::string_view name);
    void Add(Folder folder, std::string_view name, std::uint64_t size, const FileIdentity& identity,
             bool throughLink);
    // A file by its whole path: what comes up to its last "/" is its folder, a
    // named folder (the one added last, where it is the same).
    void Add(const ListedEntry& entry);

    std::size_t size() const { return records_.size(); }
    bool empty() const { return records_.empty(); }

    std::uint64_t Size(std::size_t i) const { return records_[i].size; }
    FileIdentity Identity(std::size_t i) const {
        return {devices_.At(records_[i].device >> 1), records_[i].inode};
    }
    bool ThroughLink(std::size_t i) const { return (records_[i].device & 1) != 0; }
    std::string_view Name(std::size_t i) const {
        const std::uint64_t name = records_[i].name;
        const auto length = static_cast<std::size_t>(name & kLengthMask);
        return length == 0 ? std::string_view()
                           : std::string_view(&names_[name >> kLengthBits], length);
    }
    // The file's path, in place of what path held.
    void PathInto(std::size_t i, std::string& path) const;
    std::string Path(std::size_t i) const {
        std::string path;
        PathInto(i, path);
        return path;
    }
    // An identity as the listing holds it, to sort by without making each whole:
    // the device's place in a table of its own, and the inode.
    std::uint32_t DeviceIndex(std::size_t i) const { return records_[i].device >> 1; }
    std::uint64_t Device(std::uint32_t index) const { return devices_.At(index); }
    std::uint64_t Inode(std::size_t i) const { return records_[i].inode; }

    // The file whole, path made.
    ListedEntry operator[](std::size_t i) const;
    // The same, and std::out_of_range past the end.
    ListedEntry at(std::size_t i) const;
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, size()}; }

    // Keeps, in order, the files for whose index keep holds; each is asked once, in
    // order, before any file after it moves. The room left over is given back.
    template <typename Keep>
    void KeepIf(const Keep& keep) {
        std::size_t kept = 0;
        std::size_t namesEnd = 0;
        for (std::size_t i = 0; i < records_.size(); ++i) {
            if (!keep(i)) {
                continue;
            }
            Record record = records_[i];
            // Names lie in listing order, so a kept one only ever moves down, over
            // names already passed.
            const std::size_t length = record.name & kLengthMask;
            const std::size_t from = record.name >> kLengthBits;
            const std::size_t to = Names::RunStart(namesEnd, length);
            if (to != from && length > 0) {
                std::memmove(&names_[to], &names_[from], length);
            }
            record.name = (std::uint64_t{to} << kLengthBits) | length;
            namesEnd = to + length;
            records_[kept++] = record;
        }
        records_.Truncate(kept);
        names_.Truncate(namesEnd);
    }

  private:
    static constexpr unsigned kLengthBits = 16;
    static constexpr std::uint64_t kLengthMask = (std::uint64_t{1} << kLengthBits) - 1;

    // No member initializers: the blocks are not cleared before they are written.
    struct Record {
        std::uint64_t size;
        std::uint64_t inode;
        std::uint64_t name;  // offset in names_, then the length in its low bits
        Folder folder;
        std::uint32_t device;  // the index in devices_, then whether reached through a link
    };
    struct FolderRecord {
        std::size_t nameAt;      // in folderNames_
        std::size_t pathLength;  // of the folder's path, with its last "/"
        std::uint32_t nameLength;
        Folder parent;
    };
    using Records = BlockVector<Record, 15>;
    using Names = BlockVector<char, 20>;

    std::string_view FolderName(Folder folder) const {
        return std::string_view(folderNames_)
            .substr(folders_[folder].nameAt, folders_[folder].nameLength);
    }

    Records records_;
    Names names_;
    std::vector<FolderRecord> folders_;
    std::string folderNames_;
    DeviceTable devices_;
    Folder lastByPath_ = kNoFolder;
};

}  // namespace pairsift
