#include "pairing/SampleReader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "DeepChain.h"
#include "TempDir.h"
#include "pairing/SampleReadAhead.h"
#include "pairing/SampleSchedule.h"
#include "platform/Platform.h"
#include "platform/SampleRing.h"

namespace pairsift {
namespace {

using test::PatternBytes;
using test::TempDir;

// Which file byte each buffer byte is read from (-1: none), as the pieces place
// them; a byte placed twice is a fault.
std::vector<std::int64_t> Placement(const SamplePieces& pieces) {
    std::vector<std::int64_t> from(kSampleBufferSize, -1);
    for (std::size_t r = 0; r < pieces.count; ++r) {
        const SamplePiece& piece = pieces.pieces[r];
        EXPECT_LE(piece.at + piece.length, kSampleSize);
        for (std::size_t i = 0; i < piece.length && piece.at + i < from.size(); ++i) {
            EXPECT_EQ(from[piece.at + i], -1) << piece.at + i;
            from[piece.at + i] = static_cast<std::int64_t>(piece.offset + i);
        }
    }
    return from;
}

TEST(SamplePieces, HeadAndTailBySize) {
    const struct {
        std::uint64_t size;
        std::size_t head;
        std::uint64_t tailOffset;
        std::size_t tail;
        std::size_t reads;
    } cases[] = {
        {0, 0, 0, 0, 0},
        {100, 100, 0, 0, 1},
        {4096, 4096, 0, 0, 1},
        {4097, 4096, 4096, 1, 1},
        {5000, 4096, 4096, 904, 1},
        {8191, 4096, 4096, 4095, 1},
        {8192, 4096, 4096, 4096, 1},
        {8193, 4096, 4097, 4096, 2},
        {10000, 4096, 5904, 4096, 2},
        {3000000000ULL, 4096, 2999995904ULL, 4096, 2},
        {4294967396ULL, 4096, 4294963300ULL, 4096, 2},
    };
    for (const auto& c : cases) {
        const SamplePieces pieces = SamplePieces::For(c.size);
        ASSERT_EQ(pieces.count, c.reads) << c.size;
        std::vector<std::int64_t> want(kSampleBufferSize, -1);
        for (std::size_t i = 0; i < c.head; ++i) {
            want[i] = static_cast<std::int64_t>(i);
        }
        for (std::size_t i = 0; i < c.tail; ++i) {
            want[kSampleHalf + i] = static_cast<std::int64_t>(c.tailOffset + i);
        }
        EXPECT_EQ(Placement(pieces), want) << c.size;
        if (pieces.count > 0) {
            // The last read is the one made past the listed end.
            const SamplePiece& last = pieces.pieces[pieces.count - 1];
            EXPECT_EQ(last.offset + last.length, c.size) << c.size;
        }
    }
}

// The buffer a file of these bytes must give: head at 0, tail at 4096, rest zero.
SampleBuffer Expected(const std::string& bytes) {
    SampleBuffer expected{};
    std::memcpy(expected.data(), bytes.data(), std::min(bytes.size(), kSampleHalf));
    if (bytes.size() > kSampleHalf) {
        const std::size_t tailFrom = std::max(kSampleHalf, bytes.size() - kSampleHalf);
        std::memcpy(expected.data() + kSampleHalf, bytes.data() + tailFrom,
                    bytes.size() - tailFrom);
    }
    return expected;
}

TEST(SampleReader, ReadsTheSampleOfRealFiles) {
    TempDir dir;
    for (const std::size_t size : {0, 1, 4096, 5000, 8191, 8192, 8193, 10000}) {
        const std::string bytes = PatternBytes(size, static_cast<std::uint32_t>(size));
        const std::string path = dir.Write(std::string("f").append(std::to_string(size)), bytes);
        SampleBuffer buffer{};
        ASSERT_TRUE(ReadSample(buffer, path, size)) << size;
        EXPECT_EQ(buffer, Expected(bytes)) << size;
    }
}

// Writes a sparse file of the given size with a marked head and tail.
std::string SparseFile(const TempDir& dir, const std::string& name, std::uint64_t size) {
    const std::string path = dir / name;
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    EXPECT_GE(fd, 0);
    const std::string head = PatternBytes(4096, 7);
    const std::string tail = PatternBytes(4096, 8);
    EXPECT_EQ(pwrite(fd, head.data(), head.size(), 0), 4096);
    EXPECT_EQ(pwrite(fd, tail.data(), tail.size(), static_cast<off_t>(size - 4096)), 4096);
    close(fd);
    return path;
}

TEST(SampleReader, ReadsTheTailOfFilesBeyondTwoAndFourGiB) {
    TempDir dir;
    for (const std::uint64_t size : {3000000000ULL, 4294967396ULL}) {
        const std::string path = SparseFile(dir, "sparse" + std::to_string(size), size);
        SampleBuffer buffer{};
        ASSERT_TRUE(ReadSample(buffer, path, size));
        const std::string head = PatternBytes(4096, 7);
        const std::string tail = PatternBytes(4096, 8);
        EXPECT_EQ(std::memcmp(buffer.data(), head.data(), 4096), 0) << size;
        EXPECT_EQ(std::memcmp(buffer.data() + 4096, tail.data(), 4096), 0) << size;
    }
}

TEST(SampleReader, FailsWithoutTouchingTheBufferOrBlocking) {
    TempDir dir;
    const std::string fifo = dir / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {dir / "missing", fifo, dir.Path()}) {
        SampleBuffer buffer{};
        EXPECT_FALSE(ReadSample(buffer, path, 100)) << path;
        EXPECT_TRUE(
            std::all_of(buffer.begin(), buffer.end(), [](unsigned char b) { return b == 0; }));
    }
}

TEST(SampleReader, AFileShorterThanListedGivesNoSample) {
    TempDir dir;
    const struct {
        std::size_t listed;
        std::size_t now;
    } cases[] = {
        {5000, 4500},    // one read of the whole file comes up short
        {20000, 19000},  // the tail read comes up short
        {20000, 3000},   // even the head is short
        {4096, 4095},
    };
    for (const auto& c : cases) {
        const std::string path = dir.Write("f", PatternBytes(c.now));
        SampleBuffer buffer{};
        EXPECT_FALSE(ReadSample(buffer, path, c.listed)) << c.listed << " -> " << c.now;
    }
    // A file that grew is sampled by its listed size, as the layout says (the
    // byte past it, which told that it grew, is no part of the sample).
    for (const std::size_t size : {5000, 20000}) {
        const std::string bytes = PatternBytes(size);
        const std::string path = dir.Write("g", bytes + "more");
        SampleBuffer buffer{};
        ASSERT_TRUE(ReadSample(buffer, path, size)) << size;
        const SampleBuffer expected = Expected(bytes);
        EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + std::min(size, kSampleSize),
                               expected.begin()))
            << size;
    }
}

TEST(SampleReader, ReachesAPathTooLongToOpenFromItsNamedFolder) {
    TempDir dir;
    const std::string bytes = PatternBytes(5000);
    const std::string folder(200, 'd');
    const test::DeepChain deep(dir.Path(), folder, 25, "far.jpg", bytes);
    ASSERT_EQ(symlink(folder.c_str(), (dir / "link").c_str()), 0);
    const std::string root = dir.Path();
    const std::string linked = root + "link" + deep.FilePath().substr(root.size() + folder.size());
    const struct {
        std::string path;
        std::size_t rootLength;
        bool followLinks;
        int error;  // 0: read; -1: refused as a link (ELOOP or ENOTDIR)
    } cases[] = {
        {deep.FilePath(), 0, false, ENAMETOOLONG},  // by the whole path alone
        {deep.FilePath(), root.size(), false, 0},
        {linked, root.size(), false, -1},  // below the named folder, links only if followed
        {linked, root.size(), true, 0},
    };
    for (const auto& c : cases) {
        SampleBuffer buffer{};
        int error = 0;
        const bool read =
            ReadSample(buffer, SampleSource{c.path, c.rootLength, c.followLinks}, 5000, &error);
        EXPECT_EQ(read, c.error == 0) << c.rootLength << " " << c.followLinks;
        if (c.error < 0) {
            EXPECT_TRUE(error == ELOOP || error == ENOTDIR) << error;
        } else {
            EXPECT_EQ(error, c.error) << c.rootLength << " " << c.followLinks;
        }
        EXPECT_EQ(buffer, read ? Expected(bytes) : SampleBuffer{});
    }
}

// Below the held named folder, every file of a check comes from one tree: one whose
// path is too long to open whole as much as any other, even once the folder's name
// is given to another tree meanwhile.
TEST(SampleReader, EveryFileComesFromTheHeldNamedFolder) {
    TempDir dir;
    const std::string root = dir / "base/";
    const std::string old = PatternBytes(5000, 1);
    const std::string other = PatternBytes(5000, 2);
    const std::string shallow = dir.Write("base/a.jpg", old);
    std::optional<test::DeepChain> oldDeep(std::in_place, root, std::string(200, 'd'), 25,
                                           "far.jpg", old);
    const auto opened = platform::OpenFolder(root);
    ASSERT_TRUE(opened) << opened.error();
    const platform::UniqueFd& held = *opened;
    int error = 0;
    std::filesystem::rename(root, dir / "moved");
    dir.Write("base/a.jpg", other);
    {
        const test::DeepChain newDeep(root, std::string(200, 'd'), 25, "far.jpg", other);
        ASSERT_EQ(newDeep.FilePath(), oldDeep->FilePath());
        for (const std::string* path : {&shallow, &oldDeep->FilePath()}) {
            SampleBuffer buffer{};
            EXPECT_TRUE(ReadSample(buffer, SampleSource{*path, root.size(), false, held.Get()},
                                   5000, &error))
                << error;
            EXPECT_EQ(buffer, Expected(old)) << path->size();
        }
        // Below the held folder a link is passed by unless links are followed: at
        // the end of the path, and in its middle (a folder swapped for a link).
        std::filesystem::create_symlink(dir / "moved/a.jpg", dir / "moved/link.jpg");
        std::filesystem::create_directory_symlink(dir / "moved", dir / "moved/loop");
        for (const std::string& link : {root + "link.jpg", root + "loop/a.jpg"}) {
            for (const bool follow : {false, true}) {
                SampleBuffer buffer{};
                error = 0;
                EXPECT_EQ(ReadSample(buffer, SampleSource{link, root.size(), follow, held.Get()},
                                     5000, &error),
                          follow)
                    << link;
                // Refused in one step (ELOOP), or folder by folder where the
                // system cannot (ENOTDIR for a link opened as a folder).
                EXPECT_TRUE(follow ? error == 0 : error == ELOOP || error == ENOTDIR)
                    << link << ": " << error;
            }
        }
    }
    // Put back where the chain takes itself down from.
    std::filesystem::remove_all(root);
    std::filesystem::rename(dir / "moved", root);
    oldDeep.reset();
}

// Files a batch meets: whole samples of every layout, a file that grew since it
// was listed (which the ring leaves to a read of its own), and files that give
// none (missing, a FIFO with and without a writer, devices where they can be made,
// a folder, shorter than listed, a link where links are not followed). The named
// folder is held open, as a check holds it.
struct RingFixture {
    TempDir dir;
    std::string root = dir.MakeDir("base");
    platform::UniqueFd held;
    platform::UniqueFd writer;  // keeps a FIFO's read waiting for data, were it to wait
    struct File {
        std::string path;
        std::uint64_t listed;
        std::string bytes;  // empty where no sample is expected
        bool followLinks = false;
        bool grown = false;
    };
    std::vector<File> files;

    RingFixture() {
        held = platform::OpenFolder(root).value_or({});
        for (const std::size_t size : {0, 1, 4096, 4097, 8192, 8193, 20000}) {
            const std::string bytes = PatternBytes(size, static_cast<std::uint32_t>(size));
            files.push_back({dir.Write("base/d/f" + std::to_string(size), bytes), size, bytes});
        }
        const std::string fifo = root + "fifo";
        EXPECT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        files.push_back({fifo, 100, ""});
        const std::string written = root + "written";
        EXPECT_EQ(mkfifo(written.c_str(), 0600), 0);
        writer = platform::UniqueFd(open(written.c_str(), O_RDWR | O_CLOEXEC));
        EXPECT_TRUE(writer);
        files.push_back({written, 100, ""});
        files.push_back({root + "missing", 100, ""});
        files.push_back({dir.MakeDir("base/folder"), 100, ""});
        files.push_back({dir.Write("base/short", PatternBytes(19000)), 20000, ""});
        std::filesystem::create_symlink("d/f4097", root + "link");
        files.push_back({root + "link", 4097, ""});
        files.push_back({root + "link", 4097, files[3].bytes, true});
        for (const std::size_t size : {5000, 20000}) {
            const std::string bytes = PatternBytes(size, 9);
            files.push_back(
                {dir.Write("base/grown" + std::to_string(size), bytes + "x"), size, bytes});
            files.back().grown = true;
        }
        // As /dev/zero, which gives every byte asked for, and /dev/null, none.
        for (const dev_t device : {makedev(1, 5), makedev(1, 3)}) {
            const std::string node = root + "device" + std::to_string(minor(device));
            if (mknod(node.c_str(), S_IFCHR | 0600, device) == 0) {
                files.push_back({node, 20000, ""});
            }
        }
    }
    SampleSource Source(const File& file) const {
        return SampleSource{file.path, root.size(), file.followLinks, held.Get()};
    }
};

// The ring opens, reads and closes each job as ReadSample would, and takes no
// descriptor of the process, even from jobs that fail half-way.
// What a ring gives a batch, three times over with the same ring, against each file
// read alone; empty where all agree and every slot was given back.
std::string RingBatchMismatch(const RingFixture& fixture) {
    auto ring = platform::SampleRing::Create(24, kSampleBufferSize);
    if (!ring) {
        return "no ring";
    }
    const auto descriptors = [] {
        return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                             std::filesystem::directory_iterator{});
    };
    const auto before = descriptors();
    std::ostringstream mismatch;
    for (int round = 0; round < 3; ++round) {  // the slots are free again after each batch
        std::vector<platform::SampleRing::Job> jobs;
        for (const auto& file : fixture.files) {
            const SampleSource source = fixture.Source(file);
            const auto route = RouteOf(source);
            if (!route) {
                return "no route to " + file.path;
            }
            platform::SampleRing::Job job;
            job.folder = route->folder;
            job.path = route->path;
            job.followLinks = route->followLinks;
            const SamplePieces pieces = SamplePieces::For(file.listed);
            job.readCount = pieces.count;
            for (std::size_t r = 0; r < pieces.count; ++r) {
                job.reads[r] = {pieces.pieces[r].at, pieces.pieces[r].length,
                                pieces.pieces[r].offset, r + 1 == pieces.count};
            }
            jobs.push_back(job);
        }
        if (jobs.size() > ring->Most()) {
            return "more jobs than the ring takes";
        }
        std::size_t expected = 0;
        for (const auto& file : fixture.files) {
            expected += (file.bytes.empty() && file.listed != 0) || file.grown ? 0 : 1;
        }
        const std::size_t done = ring->Run(jobs);
        if (done != expected) {
            mismatch << "round " << round << ": " << done << " done, " << expected << " expected\n";
        }
        for (std::size_t i = 0; i < jobs.size(); ++i) {
            const auto& file = fixture.files[i];
            SampleBuffer alone{};
            const bool read = ReadSample(alone, fixture.Source(file), file.listed);
            // A file that grew is left to a read of its own, which samples it.
            if (jobs[i].done != (read && !file.grown)) {
                mismatch << file.path << ": done " << jobs[i].done << "\n";
            }
            if (read != (!file.bytes.empty() || file.listed == 0)) {
                mismatch << file.path << ": read alone " << read << "\n";
            }
            if (jobs[i].done) {
                const SampleBuffer want = Expected(file.bytes);
                const auto length = std::min<std::uint64_t>(file.listed, kSampleSize);
                if (std::memcmp(ring->Buffer(i), want.data(), length) != 0) {
                    mismatch << file.path << ": other bytes\n";
                }
            }
        }
    }
    if (descriptors() != before) {
        mismatch << "descriptors " << before << " before, " << descriptors() << " after\n";
    }
    return mismatch.str();
}

TEST(SampleRing, ReadsABatchAsEachFileAloneWouldGiveIt) {
    if (!platform::SampleRing::Create(24, kSampleBufferSize)) {
        GTEST_SKIP() << "the system offers no ring here: batches are read a file at a time";
    }
    const RingFixture fixture;
    // A loaded machine can hold an open past the ring's patience, which then leaves
    // that file to a read of its own (and may give up the ring): a fault shows in
    // every try, such a stall hardly twice in a row.
    std::string mismatch;
    for (int attempt = 0; attempt < 5; ++attempt) {
        mismatch = RingBatchMismatch(fixture);
        if (mismatch.empty()) {
            break;
        }
    }
    EXPECT_EQ(mismatch, "");
}

// Through the ring or not, every entry's fingerprint (or its error) is what the
// file read alone gives, whoever reads it and however many threads run.
TEST(SampleReadAhead, EachEntryGetsWhatItsFileReadAloneGives) {
    const RingFixture fixture;
    // The files read without links followed on the base side, the others on the
    // target side.
    FileListing listings[2];
    std::vector<SampleReadAhead::Request> plan;
    for (int copy = 0; copy < 60; ++copy) {  // past the first judged batch
        for (const auto& file : fixture.files) {
            const auto side = file.followLinks ? SampleRequest::kTarget : SampleRequest::kBase;
            plan.emplace_back(side, static_cast<std::uint32_t>(listings[side].size()));
            listings[side].Add(ListedEntry{file.path, file.listed, {}, false});
        }
    }
    const auto rootLength = static_cast<std::uint32_t>(fixture.root.size());
    const SampleSides sides{SampleSide{&listings[0], rootLength, false, fixture.held.Get()},
                            SampleSide{&listings[1], rootLength, true, fixture.held.Get()}};
    for (const unsigned threads : {2U, 8U}) {
        SampleReadAhead::Options options;
        options.ioThreads = threads;
        SampleReadAhead reads(plan, sides, std::move(options));
        for (std::size_t k = 0; k < plan.size(); ++k) {
            const SampleFingerprint got = reads.Take(k, [] {});
            const SampleFingerprint alone = SampleReadAhead::Read(sides, plan[k]);
            const std::string path = listings[plan[k].Of()].Path(plan[k].Entry());
            ASSERT_EQ(got.state, alone.state) << path << " " << threads;
            ASSERT_EQ(got.error, alone.error) << path;
            ASSERT_TRUE(got == alone) << path;
        }
        reads.Finish();
    }
}

// Entries go out in plan order, each once: one at a time while reads are cold or
// to a reader with no ring, a batch at a time otherwise, the last batch cut at
// the plan's end. A batch of 0 is taken as 1, which still moves on.
TEST(SampleSchedule, HandsOutEachEntryOnceInBatchesOnlyWhereTheyAreWanted) {
    struct Claim {
        bool cached;
        bool ringless;
        std::size_t first;
        std::size_t count;
    };
    SampleSchedule schedule(40, 16);
    for (const Claim& want :
         {Claim{false, false, 0, 1}, Claim{true, true, 1, 1}, Claim{true, false, 2, 16},
          Claim{false, true, 18, 1}, Claim{true, false, 19, 16}, Claim{true, false, 35, 5},
          Claim{true, false, 0, 0}, Claim{false, false, 0, 0}}) {
        const SampleSchedule::Claim got = schedule.Next(want.cached, want.ringless);
        EXPECT_EQ(got.count, want.count) << want.first;
        if (want.count > 0) {
            EXPECT_EQ(got.first, want.first);
        }
    }
    SampleSchedule unbatched(2, 0);
    EXPECT_EQ(unbatched.Next(true, false).count, 1U);
    EXPECT_EQ(unbatched.Next(true, false).first, 1U);
    EXPECT_EQ(unbatched.Next(true, false).count, 0U);
}

// A plan of n entries for fake reads: each asks for the first file of the base side.
std::vector<SampleReadAhead::Request> FakePlan(std::size_t n) {
    return std::vector<SampleReadAhead::Request>(n, {SampleRequest::kBase, 0});
}

TEST(SampleReadAhead, AReadThatThrowsOnAnIoThreadReachesTheCaller) {
    for (const bool taken : {true, false}) {
        std::atomic<std::size_t> reads{0};
        SampleReadAhead::Options options;
        options.ioThreads = 4;
        options.read = [&](const SampleReadAhead::Request&) {
            if (reads.fetch_add(1) == 37) {
                throw std::runtime_error("no memory for the sample");
            }
            return SampleFingerprint{SampleFingerprint::State::Ready, 0, 1, 2};
        };
        SampleReadAhead reads100(FakePlan(100), {}, std::move(options));
        try {
            // The caller asks for every entry, or only for the first few, so the
            // failure is met at the end.
            for (std::size_t k = 0; k < (taken ? 100U : 10U); ++k) {
                (void)reads100.Take(k, [] {});
            }
            // Finish stops the readers: let the failing read happen first.
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (reads.load() <= 37 && std::chrono::steady_clock::now() < giveUp) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            reads100.Finish();
            ADD_FAILURE() << "the failure was lost, taken: " << taken;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "no memory for the sample");
        }
    }
}

// Entry k asks for file k, so a fake read can tell which entry it serves.
std::vector<SampleReadAhead::Request> IndexedPlan(std::size_t n) {
    std::vector<SampleReadAhead::Request> plan;
    for (std::size_t k = 0; k < n; ++k) {
        plan.emplace_back(SampleRequest::kBase, static_cast<std::uint32_t>(k));
    }
    return plan;
}

TEST(SampleReadAhead, NoWakeUpIsMissed) {
    // Reads as fast as the caller takes them, so it often waits for the very entry
    // a reader is finishing. Its only other wake is after ten seconds: a lost
    // wake-up shows as a call of whileWaiting. As many readers as cores start at
    // once, so nothing is judged and the caller only ever sleeps and is woken.
    const unsigned cores = std::thread::hardware_concurrency();
    if (cores < 2) {
        GTEST_SKIP() << "one core: no readers run beside the caller";
    }
    constexpr std::size_t kEntries = 20000;
    const auto caller = std::this_thread::get_id();
    for (int round = 0; round < 5; ++round) {
        std::atomic<int> byCaller{0};
        SampleReadAhead::Options options;
        options.ioThreads = cores;
        options.answerEvery = std::chrono::seconds(10);
        options.read = [&](const SampleReadAhead::Request& request) {
            byCaller += std::this_thread::get_id() == caller ? 1 : 0;
            return SampleFingerprint{SampleFingerprint::State::Ready, 0, request.Entry(), 7};
        };
        SampleReadAhead reads(IndexedPlan(kEntries), {}, std::move(options));
        int waited = 0;
        for (std::size_t k = 0; k < kEntries; ++k) {
            ASSERT_EQ(reads.Take(k, [&] { ++waited; }).low, k);
        }
        reads.Finish();
        ASSERT_EQ(waited, 0) << "round " << round;
        ASSERT_EQ(byCaller.load(), 0) << "the caller read instead of waiting";
    }
}

// Once reads are judged cached, a caller that would wait reads the next entries
// itself: every entry is read once and keeps its own result, whoever read it.
TEST(SampleReadAhead, TheCallerReadsBesideTheReadersAndEachEntryKeepsItsOwn) {
    constexpr std::size_t kEntries = 5000;
    const auto caller = std::this_thread::get_id();
    std::atomic<int> byCaller{0};
    auto timesRead = std::make_unique<std::atomic<int>[]>(kEntries);
    SampleReadAhead::Options options;
    options.ioThreads = 64;
    options.read = [&](const SampleReadAhead::Request& request) {
        timesRead[request.Entry()] += 1;
        if (std::this_thread::get_id() == caller) {
            ++byCaller;
        } else {
            // The readers take a while, far less than a device would: the caller,
            // which takes at once, always catches them up.
            const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(20);
            while (std::chrono::steady_clock::now() < until) {
            }
        }
        return SampleFingerprint{SampleFingerprint::State::Ready, 0, request.Entry(), 7};
    };
    SampleReadAhead reads(IndexedPlan(kEntries), {}, std::move(options));
    for (std::size_t k = 0; k < kEntries; ++k) {
        ASSERT_EQ(reads.Take(k, [] {}).low, k);
    }
    reads.Finish();
    EXPECT_GT(byCaller.load(), 0);
    for (std::size_t k = 0; k < kEntries; ++k) {
        ASSERT_EQ(timesRead[k].load(), 1) << k;
    }
}

// A read put in by a test is the only read: no entry goes through the ring
// instead, even where its path names a real file.
TEST(SampleReadAhead, AReadPutInIsWhatEveryEntryGets) {
    const TempDir dir;
    const FileListing real{{dir.Write("real", "x"), 1, {}, false}};
    constexpr std::size_t kEntries = 2000;
    std::atomic<std::size_t> reads{0};
    SampleReadAhead::Options options;
    options.ioThreads = 4;
    options.read = [&](const SampleReadAhead::Request&) {
        ++reads;
        return SampleFingerprint{SampleFingerprint::State::Ready, 0, 5, 7};
    };
    SampleReadAhead ahead(FakePlan(kEntries), SampleSides{SampleSide{&real}, SampleSide{&real}},
                          std::move(options));
    for (std::size_t k = 0; k < kEntries; ++k) {
        ASSERT_EQ(ahead.Take(k, [] {}).low, 5U) << k;
    }
    ahead.Finish();
    EXPECT_EQ(reads.load(), kEntries);
}

}  // namespace
}  // namespace pairsift
