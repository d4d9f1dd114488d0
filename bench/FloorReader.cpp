// The I/O floor a check is measured against: walks a tree and reads each file's
// content sample once (the whole file below 8192 bytes, else its first and last
// 4096 bytes), comparing nothing.
//   pairsift-bench-floor [-c] [-t N] DIR
// -c reads only files whose size another file shares (what any check that pairs
// by size must read at least once); -t N reads them with N threads (the walk
// stays serial). Prints the number of files read and bytes read.
#include <fcntl.h>
#include <ftw.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

struct File {
    std::string path;
    std::uint64_t size;
};

std::vector<File>* gFiles = nullptr;

int Collect(const char* path, const struct stat* st, int type, FTW*) {
    if (type == FTW_F && S_ISREG(st->st_mode)) {
        gFiles->push_back(File{path, static_cast<std::uint64_t>(st->st_size)});
    }
    return 0;
}

// Reads one sample; returns the bytes read.
std::uint64_t ReadSample(const File& file) {
    const int fd = open(file.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        return 0;
    }
    char buffer[8192];
    std::uint64_t got = 0;
    if (file.size <= sizeof buffer) {
        const ssize_t n = pread(fd, buffer, static_cast<std::size_t>(file.size), 0);
        got = n > 0 ? static_cast<std::uint64_t>(n) : 0;
    } else {
        const ssize_t head = pread(fd, buffer, 4096, 0);
        const ssize_t tail = pread(fd, buffer + 4096, 4096, static_cast<off_t>(file.size - 4096));
        got = static_cast<std::uint64_t>(std::max<ssize_t>(head, 0) + std::max<ssize_t>(tail, 0));
    }
    close(fd);
    return got;
}

}  // namespace

int main(int argc, char** argv) {
    bool sharedSizesOnly = false;
    unsigned threads = 1;
    int opt = 0;
    while ((opt = getopt(argc, argv, "cqt:")) != -1) {
        if (opt == 'c') {
            sharedSizesOnly = true;
        } else if (opt == 't') {
            threads = static_cast<unsigned>(std::max(1, std::atoi(optarg)));
        } else if (opt != 'q') {
            std::fprintf(stderr, "usage: %s [-c] [-t N] DIR\n", argv[0]);
            return 2;
        }
    }
    if (optind + 1 != argc) {
        std::fprintf(stderr, "usage: %s [-c] [-t N] DIR\n", argv[0]);
        return 2;
    }
    std::vector<File> files;
    gFiles = &files;
    if (nftw(argv[optind], Collect, 64, FTW_PHYS) != 0) {
        std::perror(argv[optind]);
        return 1;
    }
    if (sharedSizesOnly) {
        std::map<std::uint64_t, unsigned> bySize;
        for (const File& f : files) {
            ++bySize[f.size];
        }
        std::erase_if(files, [&](const File& f) { return f.size == 0 || bySize[f.size] < 2; });
    }
    std::atomic<std::size_t> next{0};
    std::atomic<std::uint64_t> bytes{0};
    const auto work = [&] {
        for (std::size_t i = next++; i < files.size(); i = next++) {
            bytes += ReadSample(files[i]);
        }
    };
    if (threads <= 1) {
        work();
    } else {
        std::vector<std::jthread> pool;
        for (unsigned t = 0; t < threads; ++t) {
            pool.emplace_back(work);
        }
    }
    std::printf("%zu files, %llu bytes\n", files.size(),
                static_cast<unsigned long long>(bytes.load()));
    return 0;
}
