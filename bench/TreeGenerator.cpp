// Writes a reproducible tree of files for timing duplicate finders:
//   pairsift-bench-tree OUT_DIR FILE_COUNT [SEED] [--media] [--wide]
// OUT_DIR/base and OUT_DIR/target get nested folders of files with mixed
// extensions and log-normal sizes, among them exact copies (across and within the
// two trees), same-size files that differ only in the middle, same-size files
// that differ everywhere, and groups of thousands of files of one size. --media
// makes pictures, videos and music of about half a megabyte and more instead.
// --wide puts them in five folders a side instead of 256 nested ones, a few
// hundred files each for 3,000 files, as a photo archive holds them.
#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

struct Rng {
    std::mt19937_64 engine;
    explicit Rng(std::uint64_t seed) : engine(seed) {}
    std::uint64_t Next() { return engine(); }
    double Uniform() { return std::uniform_real_distribution<double>(0, 1)(engine); }
    std::size_t Below(std::size_t n) { return static_cast<std::size_t>(Next() % n); }
};

std::string Content(std::uint64_t seed, std::size_t size) {
    std::string bytes(size, '\0');
    std::uint64_t x = seed * 0x9E3779B97F4A7C15ULL + 1;
    for (std::size_t i = 0; i < size; i += 8) {
        x ^= x << 13, x ^= x >> 7, x ^= x << 17;
        for (std::size_t k = 0; k < 8 && i + k < size; ++k) {
            bytes[i + k] = static_cast<char>(x >> (8 * k));
        }
    }
    return bytes;
}

void Write(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUT_DIR FILE_COUNT [SEED] [--media] [--wide]\n", argv[0]);
        return 2;
    }
    const std::filesystem::path out = argv[1];
    const std::size_t count = std::strtoull(argv[2], nullptr, 10);
    Rng rng(argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1);

    bool media = false;
    bool wide = false;
    for (int i = 4; i < argc; ++i) {
        media = media || std::strcmp(argv[i], "--media") == 0;
        wide = wide || std::strcmp(argv[i], "--wide") == 0;
    }
    const char* mixed[] = {".jpg", ".png", ".gif", ".mp4", ".avi",
                           ".zip", ".mp3", ".txt", ".exe", ".JPG"};
    const char* mediaOnly[] = {".jpg", ".png", ".jpg", ".mp4", ".avi",
                               ".mp4", ".mp3", ".jpg", ".mkv", ".JPG"};
    const char* const* exts = media ? mediaOnly : mixed;
    std::vector<std::filesystem::path> folders;
    for (const char* side : {"base", "target"}) {
        for (std::size_t g = 0; wide && g < 5; ++g) {
            folders.push_back(out / side / ("g" + std::to_string(g)));
        }
        for (std::size_t a = 0; !wide && a < 8; ++a) {
            for (std::size_t b = 0; b < 8; ++b) {
                for (std::size_t c = 0; c < 4; ++c) {
                    char folder[48];
                    std::snprintf(folder, sizeof folder, "d%zu/e%zu/f%zu", a, b, c);
                    folders.push_back(out / side / folder);
                }
            }
        }
    }
    const std::size_t perSide = folders.size() / 2;
    const auto folderOn = [&](int side) { return folders[side * perSide + rng.Below(perSide)]; };
    const auto sizeDraw = [&] {
        // Log-normal around 4 KiB, capped at 1 MiB; media around 512 KiB, capped at 8 MiB.
        const double z =
            std::sqrt(-2 * std::log(rng.Uniform() + 1e-12)) * std::cos(2 * M_PI * rng.Uniform());
        if (media) {
            return static_cast<std::size_t>(
                std::min(8388608.0, std::exp(std::log(524288.0) + 1.0 * z)));
        }
        return static_cast<std::size_t>(std::min(1048576.0, std::exp(std::log(4096.0) + 1.5 * z)));
    };

    const std::size_t groupSize = media ? 0 : std::min<std::size_t>(3000, count / 10);
    std::size_t written = 0;
    std::uint64_t seq = 0;
    const auto name = [&](const std::filesystem::path& folder, const char* ext) {
        char file[64];
        std::snprintf(file, sizeof file, "file%llu%s", static_cast<unsigned long long>(seq++), ext);
        return folder / file;
    };
    const auto anyExt = [&] { return exts[rng.Below(10)]; };
    // A group of thousands of files of one size, all different.
    for (std::size_t k = 0; k < groupSize; ++k, ++written) {
        Write(name(folderOn(static_cast<int>(k % 2)), anyExt()), Content(1000000 + k, 65536));
    }
    while (written < count) {
        const double kind = rng.Uniform();
        const std::size_t size = sizeDraw();
        const std::uint64_t seed = rng.Next();
        const std::string bytes = Content(seed, size);
        const char* ext = anyExt();
        // Copies mostly keep their extension, as real copies do.
        const auto copyExt = [&] { return rng.Below(5) == 0 ? anyExt() : ext; };
        Write(name(folderOn(rng.Below(2) != 0), ext), bytes);
        ++written;
        if (kind < 0.15 && written < count) {  // an exact copy, often across trees
            Write(name(folderOn(rng.Below(3) != 0), copyExt()), bytes);
            ++written;
        } else if (kind < 0.20 && size > 16384 && written < count) {  // differs mid-file
            std::string other = bytes;
            other[size / 2] = static_cast<char>(other[size / 2] ^ 1);
            Write(name(folderOn(1), copyExt()), other);
            ++written;
        } else if (kind < 0.25 && written < count) {  // same size, other content
            Write(name(folderOn(1), copyExt()), Content(seed + 1, size));
            ++written;
        }
    }
    std::printf("%zu files under %s\n", written, out.c_str());
    return 0;
}
