/*
 * Stores a walk's files compactly. Folders are a parent index and a name in one shared string.
 * Files are records with a name in a block vector and a device index into a device table. Adding
 * by whole path splits the path at its last slash and reuses the last named folder when it
 * matches, so a run of files from one folder shares one folder record. PathInto rebuilds a path by
 * walking up the parents, and operator[] and at build a whole ListedEntry from it.
 */
#include "core/FileListing.h"

#include <stdexcept>

namespace pairsift {

FileListing::FileListing(std::initializer_list<ListedEntry> entries) {
    for (const ListedEntry& entry : entries) {
        Add(entry);
    }
}

FileListing::Folder FileListing::AddFolder(Folder parent, std::string_view name) {
    // kNoFolder marks "no parent", so folder indices must stay below it, and nameLength holds only
    // 32 bits.
    if (folders_.size() >= kNoFolder || name.size() > std::numeric_limits<std::uint32_t>::max()) {
        throw std::length_error("too many folders for one listing");
    }
    const std::size_t pathLength =
        parent == kNoFolder ? name.size() : folders_[parent].pathLength + name.size() + 1;
    folders_.push_back(FolderRecord{folderNames_.size(), pathLength,
                                    static_cast<std::uint32_t>(name.size()), parent});
    folderNames_.append(name);
    return static_cast<Folder>(folders_.size() - 1);
}

void FileListing::Add(Folder folder, std::string_view name, std::uint64_t size,
                      const FileIdentity& identity, bool throughLink) {
    // The length must fit the low 16 bits of Record::name.
    if (name.size() > kLengthMask) {
        throw std::length_error("file name too long");
    }
    const std::size_t at = names_.AppendRun(name.data(), name.size());
    records_.push_back(Record{size, identity.inode,
                              (std::uint64_t{at} << kLengthBits) | name.size(), folder,
                              (devices_.IndexOf(identity.device) << 1) | (throughLink ? 1U : 0U)});
}

void FileListing::Add(const ListedEntry& entry) {
    const std::size_t slash = entry.path.rfind('/');
    const std::size_t split = slash == std::string::npos ? 0 : slash + 1;
    const std::string_view folder = std::string_view(entry.path).substr(0, split);
    // Only the previous named folder is compared, so files whose folders alternate add a new
    // folder record each time.
    if (lastByPath_ == kNoFolder || FolderName(lastByPath_) != folder) {
        lastByPath_ = AddFolder(kNoFolder, folder);
    }
    Add(lastByPath_, std::string_view(entry.path).substr(split), entry.size, entry.identity,
        entry.throughLink);
}

void FileListing::PathInto(std::size_t i, std::string& path) const {
    const Record& record = records_[i];
    const std::string_view name = Name(i);
    const std::size_t folderLength = folders_[record.folder].pathLength;
    // The path is sized first and then filled from the right. For file "c" in "/a/b/", the length
    // is 5 + 1 = 6. At "b", '/' goes to 4 and "b" to 3. At "/a/", which has no parent, its name
    // goes to 0.
    path.resize(folderLength + name.size());
    name.copy(path.data() + folderLength, name.size());
    // Each folder's name ends where its path does, the named folder's at the start.
    for (Folder at = record.folder; at != kNoFolder; at = folders_[at].parent) {
        const FolderRecord& folder = folders_[at];
        char* end = path.data() + folder.pathLength;
        if (folder.parent != kNoFolder) {
            *--end = '/';
        }
        FolderName(at).copy(end - folder.nameLength, folder.nameLength);
    }
}

ListedEntry FileListing::operator[](std::size_t i) const {
    return ListedEntry{Path(i), Size(i), Identity(i), ThroughLink(i)};
}

ListedEntry FileListing::at(std::size_t i) const {
    // operator[] checks nothing, so this is the bounds-checked way in.
    if (i >= size()) {
        throw std::out_of_range("no such file in the listing");
    }
    return (*this)[i];
}

}  // namespace pairsift
