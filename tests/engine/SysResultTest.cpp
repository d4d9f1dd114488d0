/*
 * Checks that platform::SysResult carries the errno of the very call that made it, even after
 * later successful calls, and that a value moved out of a result stays usable. The first test
 * opens a scratch folder and sets off ten failures through the platform calls. It compares each
 * stored error with the errno it should be. The second test moves a ReadOnlyFile out with take()
 * and reads and stats through it. It then tries FromError and value_or on both their success and
 * failure branches.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "TempDir.h"
#include "platform/FileOps.h"
#include "platform/Platform.h"
#include "platform/ReadOnlyFile.h"
#include "platform/SysResult.h"

namespace pairsift {
namespace {

using platform::SysResult;

// Each failed call hands back its own errno, whatever ran between the call and
// the look at its answer.
TEST(SysResult, EachCallKeepsItsOwnError) {
    // The scratch tree holds one file, a.jpg, and one subfolder, d, so each case below fails
    // against an entry known to be there or known to be missing.
    const test::TempDir dir;
    const std::string file = dir.Write("a.jpg", "abc");
    dir.Write("d/b.jpg", "b");
    // held owns the folder descriptor that all relative calls below use, so at stays open for the
    // whole test.
    const auto held = platform::OpenFolder(dir.Path());
    ASSERT_TRUE(held);
    const int at = held->Get();
    // A one-byte buffer, used only by the read-a-folder case, which is expected to fail.
    char byte[1];
    struct Case {
        const char* what;
        int got;
        int want;
    };
    // Both failures are captured before the successful calls below, so the cases can only pass if
    // each result stored its errno when it was made.
    const auto missing = platform::OpenFolder(dir / "missing");
    const auto notFolder = platform::OpenFolder(file);
    // Calls that succeed between a failure and the look at it.
    ASSERT_TRUE(platform::StatusAt(at, "a.jpg"));
    // Like StatusAt above, this succeeds and may reset the thread's errno between the failures and
    // the checks.
    ASSERT_TRUE(platform::CurrentFolder());
    // Each remaining case makes its call while the array is built, so every call runs after all
    // the earlier failures and successes.
    const Case cases[] = {
        {"open a missing folder", missing.error(), ENOENT},
        {"open a file as a folder", notFolder.error(), ENOTDIR},
        {"status of a missing entry", platform::StatusAt(at, "missing").error(), ENOENT},
        {"unlink a folder", platform::UnlinkAt(at, "d").error(), EISDIR},
        {"make a folder that is there", platform::MakeFolderAt(at, "d", 0700).error(), EEXIST},
        {"rename onto a name taken", platform::RenameNoReplace(at, "a.jpg", at, "d").error(),
         EEXIST},
        {"create a file that is there", platform::CreateExclusiveAt(at, "a.jpg", 0600).error(),
         EEXIST},
        {"open a missing file", platform::ReadOnlyFile::OpenAt(at, "missing").error(), ENOENT},
        {"read a folder", platform::ReadOnlyFile::Open(dir.Path())->ReadAt(byte, 1, 0).error(),
         EISDIR},
        {"a path ending in a slash",
         [&] {
             // Only the error is checked; the name the call fills in is not looked at.
             std::string_view name;
             // The root length is the scratch folder's own path length, so what lies below the
             // root ends in a slash and has no last name, hence EINVAL.
             return platform::OpenParentBelowRoot(dir / "d/", dir.Path().size(), name).error();
         }(),
         EINVAL},
    };
    // ErrorText only makes a failure message readable; the comparison is on the raw errno values.
    for (const Case& c : cases) {
        EXPECT_EQ(c.got, c.want) << c.what << ": " << platform::ErrorText(c.got);
    }
    // A failed result still reports failure after the other calls, and a successful one reports
    // error 0.
    EXPECT_FALSE(missing.ok());
    EXPECT_TRUE(held.ok());
    EXPECT_EQ(held.error(), 0);
}

// A value taken out is the one the call made: a descriptor moves, never closes.
TEST(SysResult, TakenValuesStayUsable) {
    const test::TempDir dir;
    dir.Write("a.jpg", "abcdef");
    auto opened = platform::ReadOnlyFile::Open(dir / "a.jpg");
    ASSERT_TRUE(opened);
    // take() moves the file out of the result; the read and stat below would fail if giving up the
    // value had closed the descriptor.
    const platform::ReadOnlyFile file = opened.take();
    char bytes[8] = {};
    // Asking for 8 bytes at offset 2 of the 6-byte file returns the 4 that are left, "cdef".
    const auto got = file.ReadAt(bytes, sizeof bytes, 2);
    ASSERT_TRUE(got) << platform::ErrorText(got.error());
    EXPECT_EQ(*got, 4U);
    EXPECT_EQ(std::string(bytes, *got), "cdef");
    const auto status = file.Status();
    ASSERT_TRUE(status);
    EXPECT_EQ(status->size, 6U);

    // FromError(0) builds a success and any other code a failure holding that code; value_or gives
    // its fallback only for a failure.
    EXPECT_TRUE(SysResult<void>::FromError(0).ok());
    EXPECT_EQ(SysResult<void>::FromError(EIO).error(), EIO);
    EXPECT_EQ(SysResult<int>(platform::SysError{EIO}).value_or(7), 7);
    EXPECT_EQ(SysResult<int>(3).value_or(7), 3);
}

}  // namespace
}  // namespace pairsift
