// The configuration update's files on Wine: a set replaced is the old or the new one, never a
// part, whoever reads it meanwhile; failures name the place and the system's reason.
#include "win32/WindowsFiles.h"

#include "Win32Test.h"
#include "support/TempDir.h"
#include "tools/Path.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

namespace tavorin {
namespace {

TEST(WindowsFiles, AReplacedSetIsTheOldOrTheNewOneForEveryReader) {
    test::TempDir dir;
    const std::string target = dir.Write("daten\\Büro.ini", std::string(3 << 20, 'a'));
    const std::string news = dir.Write("update\\Büro.ini", std::string(3 << 20, 'b'));
    const std::string olds = dir.Write("update\\alt.ini", std::string(2 << 20, 'a'));
    std::atomic<bool> done = false;
    std::atomic<int> reads = 0, torn = 0;
    std::thread reader([&] {
        while (!done) {
            const std::string text = test::FileText(target);
            // A reader may find the name taken for a moment; never a part of a file.
            if (!text.empty() && text != std::string(3 << 20, 'a') &&
                text != std::string(3 << 20, 'b') && text != std::string(2 << 20, 'a'))
                ++torn;
            ++reads;
        }
    });
    WindowsFiles files;
    int replaced = 0;
    for (int i = 0; i < 10; ++i) {
        // While the reader has the set open, Windows lets nobody replace it: the copy is refused
        // and the set stays as it was, until a try between two reads.
        std::optional<CopyFailure> failure;
        for (int attempt = 0; attempt < 1000; ++attempt)
            if (!(failure = files.ReplaceWithCopy(i % 2 ? olds : news, target)))
                break;
        replaced += !failure;
    }
    done = true;
    reader.join();
    EXPECT_EQ(replaced, 10);
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
    EXPECT_EQ(test::FileText(target), std::string(2 << 20, 'a'));
    // No copy is left beside it.
    int entries = 0;
    for ([[maybe_unused]] const auto& e :
         std::filesystem::directory_iterator(FsPath(dir / "daten")))
        ++entries;
    EXPECT_EQ(entries, 1);
}

TEST(WindowsFiles, AFailedCopyNamesThePlaceAndLeavesTheSetAsItWas) {
    test::TempDir dir;
    const std::string target = dir.Write("daten\\tavorin.ini", "alt");
    WindowsFiles files;
    const std::optional<CopyFailure> noSource =
        files.ReplaceWithCopy(dir / "update\\fehlt.ini", target);
    ASSERT_TRUE(noSource);
    EXPECT_EQ(noSource->path, dir / "update\\fehlt.ini");
    EXPECT_FALSE(noSource->why.empty());
    EXPECT_EQ(test::FileText(target), "alt");

    const std::string source = dir.Write("update\\tavorin.ini", "neu");
    const std::optional<CopyFailure> noFolder =
        files.ReplaceWithCopy(source, dir / "gibt es nicht\\tavorin.ini");
    ASSERT_TRUE(noFolder);
    EXPECT_EQ(noFolder->path, (dir / "gibt es nicht") + "\\");
    EXPECT_FALSE(noFolder->why.empty());

    const std::optional<CopyFailure> aFolder = files.ReplaceWithCopy(dir / "update", target);
    ASSERT_TRUE(aFolder);
    EXPECT_EQ(CopyFailureText(*aFolder), (dir / "update") + ": ist ein Ordner");
    EXPECT_EQ(test::FileText(target), "alt");
}

TEST(WindowsFiles, ExistenceAndAgeOfFilesOnly) {
    test::TempDir dir;
    WindowsFiles files;
    const std::string file = dir.Write("Größe.exe", "x");
    EXPECT_TRUE(files.FileExists(file));
    EXPECT_FALSE(files.FileExists(dir.path()));
    EXPECT_FALSE(files.FileExists(dir / "fehlt.exe"));
    EXPECT_EQ(files.FileAge(dir.path()), -1);
    EXPECT_EQ(files.FileAge(dir / "fehlt.exe"), -1);
    // Set to a known local time: 2 March 2021, 10:20:31, which the stamp halves to 30 s.
    SYSTEMTIME local{2021, 3, 0, 2, 10, 20, 31, 0};
    FILETIME localTime{}, utc{};
    ASSERT_TRUE(::SystemTimeToFileTime(&local, &localTime));
    ASSERT_TRUE(::LocalFileTimeToFileTime(&localTime, &utc));
    {
        const Handle handle(::CreateFileW(Wide(file).c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                                          OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(::SetFileTime(handle.get(), nullptr, nullptr, &utc));
    }
    std::tm tm{};
    tm.tm_year = 121;
    tm.tm_mon = 2;
    tm.tm_mday = 2;
    tm.tm_hour = 10;
    tm.tm_min = 20;
    tm.tm_sec = 31;
    EXPECT_EQ(files.FileAge(file), PackFileAge(tm));
}

} // namespace
} // namespace tavorin
