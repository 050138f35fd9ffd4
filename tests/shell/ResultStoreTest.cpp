/*
 * Checks the store that works pictures out ahead of a conversion run, and the run that takes its
 * results. A test hands the store its requests through Want, then waits for it to fall idle or
 * starts a run at once. Log, files and the count of pictures the run worked out itself are
 * compared with those of a run over a store that was given nothing. The last three tests look at
 * what the store keeps, drops and does first.
 */
#include "shell/ResultStore.h"
#include "batch/TargetName.h"
#include "engine/io/FileIO.h"
#include "shell/ConversionRun.h"
#include "support/CodecTesting.h"
#include "support/TempDir.h"
#include "support/TestData.h"

#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace licytex {
namespace {

constexpr int kLongestWaitMs = 60000;

// Pictures in a folder, the first-start options writing into a folder of their own, and the run the
// wizard starts.
class ResultStore : public ::testing::Test {
protected:
    ResultStore()
    {
        settings.Naming.SaveToSourceFolder = false;
        settings.Naming.Folder = folder.File("out");
        settings.Watermark.Text = "aukcja";
    }

    std::string Picture(const std::string& name, int width, int height)
    {
        const std::string path = folder.File(name);
        test::WritePicture(test::Opaque(test::PatternBitmap(width, height)), path);
        return path;
    }

    TResultRequest Request(const TBatchRow& row, int number = 1) const
    {
        // The key is taken from the settings as they stand now. Run later changes Naming.Folder
        // and still expects the kept results to be found, so the key must not depend on that
        // folder.
        return {ResultKeyOf(row, settings), settings, number, TodayAsIsoDate()};
    }
    std::vector<TResultRequest> Requests(const std::vector<TBatchRow>& rows) const
    {
        std::vector<TResultRequest> requests;
        for (const TBatchRow& row : rows)
            requests.push_back(Request(row, int(requests.size()) + 1));
        return requests;
    }

    static void WaitUntilIdle(const TResultStore& store)
    {
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(QTest::qWaitFor([&store] { return !store.Busy(); }, kLongestWaitMs));
    }

    struct TRunRecord {
        std::vector<std::string> Log;  // but for the folder's line
        int WorkedOut = 0;
        std::map<std::string, TByteStream> Files;  // by name
    };
    // Runs the rows into outputFolder as the wizard's Start does.
    TRunRecord Run(const std::vector<TBatchRow>& rows, const TResultStore& store, const std::string& outputFolder)
    {
        // Set before the run starts, because the run reads its options through the lambda below.
        settings.Naming.Folder = folder.File(outputFolder);
        TConversionRun run(
            rows, [this] { return settings; }, store, QSize(100, 100), QSize(1000, 1000));
        TRunRecord record;
        bool finished = false;
        QObject::connect(&run, &TConversionRun::Logged,
                         [&record](const std::string& line) { record.Log.push_back(line); });
        QObject::connect(&run, &TConversionRun::Finished, [&finished] { finished = true; });
        run.Start();
        // EXPECT, since ASSERT needs a function that returns void.
        EXPECT_TRUE(QTest::qWaitFor([&finished] { return finished; }, kLongestWaitMs));
        record.WorkedOut = run.WorkedOut();
        // The last line names the run's own folder.
        EXPECT_EQ(record.Log.back(), ResultFolderLine(settings.Naming.Folder, true));
        // The folder differs from run to run, so this line would make the comparison of two logs
        // fail.
        record.Log.pop_back();
        for (const auto& file : std::filesystem::directory_iterator(settings.Naming.Folder))
            record.Files[file.path().filename().string()] = ReadWholeFile(file.path().string());
        return record;
    }

    test::TTempDir folder;
    TBatchSettings settings;
};

// The store has worked out all three beforehand, so the run works out 0, and JobsRun staying at 3
// shows that it did not set the store to work again either. The empty store makes the second run
// work out all 3 itself.
TEST_F(ResultStore, ARunWritesTheKeptFilesWithoutWorkingThemOutAgain)
{
    const std::vector<TBatchRow> rows = {{Picture("a.bmp", 300, 200), 50000, true},
                                         {Picture("b.bmp", 120, 90), 100000, false},
                                         {Picture("c.bmp", 640, 480), 200000, true}};
    TResultStore kept(2);
    kept.Want(Requests(rows), std::nullopt);
    WaitUntilIdle(kept);
    ASSERT_EQ(kept.JobsRun(), 3);

    const TRunRecord fromKept = Run(rows, kept, "kept");
    TResultStore empty(2);
    const TRunRecord workedOut = Run(rows, empty, "worked-out");

    EXPECT_EQ(fromKept.WorkedOut, 0);
    EXPECT_EQ(kept.JobsRun(), 3);
    EXPECT_EQ(workedOut.WorkedOut, 3);
    EXPECT_EQ(fromKept.Log, workedOut.Log);
    EXPECT_EQ(fromKept.Files.size(), 3u);
    EXPECT_TRUE(fromKept.Files == workedOut.Files);
}

// The run starts while the store is still busy. WorkedOut 0 together with JobsRun 3 means that
// each picture was worked out once, by the store, and that the run waited for it.
TEST_F(ResultStore, ARunWaitsForResultsUnderWayRatherThanWorkingThemOutTwice)
{
    const std::vector<TBatchRow> rows = {{Picture("a.bmp", 300, 200), 50000, false},
                                         {Picture("b.bmp", 120, 90), 50000, true},
                                         {Picture("c.bmp", 640, 480), 100000, false}};
    TResultStore working(1);
    working.Want(Requests(rows), std::nullopt);  // the first under way, the others to come

    const TRunRecord fromStore = Run(rows, working, "from-store");
    TResultStore empty(2);
    const TRunRecord workedOut = Run(rows, empty, "worked-out");

    EXPECT_EQ(fromStore.WorkedOut, 0);
    EXPECT_EQ(working.JobsRun(), 3);
    EXPECT_EQ(fromStore.Log, workedOut.Log);
    EXPECT_TRUE(fromStore.Files == workedOut.Files);
}

TEST_F(ResultStore, ASourceChangedAfterItsResultWasWorkedOutIsWorkedOutAgain)
{
    const std::vector<TBatchRow> rows = {{Picture("a.bmp", 300, 200), 50000, false},
                                         {Picture("b.bmp", 120, 90), 50000, false}};
    TResultStore kept(2);
    kept.Want(Requests(rows), std::nullopt);
    WaitUntilIdle(kept);
    // Overwrites b.bmp after its result was kept, with 100x120 in place of 120x90. Only this row
    // must be worked out anew, so WorkedOut is 1, and the log must name the new size.
    Picture("b.bmp", 100, 120);

    const TRunRecord fromKept = Run(rows, kept, "kept");
    TResultStore empty(2);
    const TRunRecord workedOut = Run(rows, empty, "worked-out");

    EXPECT_EQ(fromKept.WorkedOut, 1);
    EXPECT_EQ(fromKept.Log, workedOut.Log);
    EXPECT_EQ(fromKept.Log[4], "Konwersja zakończona. Atrybuty nowego pliku to 100x120");
    EXPECT_TRUE(fromKept.Files == workedOut.Files);
}

TEST_F(ResultStore, AResultNoLongerWantedWhenItIsReadyIsDropped)
{
    const TBatchRow row{Picture("a.bmp", 300, 200), 50000, false};
    const TBatchRow larger{row.FilePath, 100000, false};
    TResultStore store(1);
    store.Want({Request(row)}, std::nullopt);  // under way at once
    // The new list no longer holds the first request, whose job is already running. That job still
    // counts, hence 2 jobs run, but its result is not kept.
    store.Want({Request(larger)}, std::nullopt);
    WaitUntilIdle(store);

    EXPECT_EQ(store.JobsRun(), 2);
    EXPECT_EQ(store.Find(Request(row).Key), nullptr);
    EXPECT_NE(store.Find(Request(larger).Key), nullptr);
}

TEST_F(ResultStore, TheSelectedRowGoesFirstThenTheLatestWanted)
{
    std::vector<TBatchRow> rows;
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp", "d.bmp"})
        rows.push_back({Picture(name, 60, 40), 50000, false});
    const std::vector<TResultRequest> requests = Requests(rows);
    TResultStore store(1);
    std::vector<int> order;
    QObject::connect(&store, &TResultStore::Ready, [&] {
        for (int i = 0; i < int(requests.size()); ++i)
            if (store.Find(requests[i].Key) && std::ranges::find(order, i) == order.end())
                order.push_back(i);
    });

    store.Want({requests[0], requests[1], requests[2]}, requests[2].Key);  // the third starts at once
    // Index 2 is already under way. The new selection, index 1, goes next; index 3, wanted only
    // since this call, comes before index 0, wanted since the first. That gives 2, 1, 3, 0.
    store.Want(requests, requests[1].Key);                                 // the fourth comes later
    WaitUntilIdle(store);

    EXPECT_EQ(order, (std::vector<int>{2, 1, 3, 0}));
}

TEST_F(ResultStore, TheOldestFilesAreLetGoBeyondTheKeptBytesAndTheirResultsStay)
{
    std::vector<TBatchRow> rows;
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp"})
        rows.push_back({Picture(name, 60, 40), 50000, false});  // the same picture three times
    const std::vector<TResultRequest> requests = Requests(rows);
    // Worked out once outside the store to learn the file size. The pictures are alike, so a limit
    // of twice that size holds exactly two files.
    const std::size_t fileBytes = WorkOutResult(requests[0]).FileBytes;
    TResultStore store(1, 2 * fileBytes);
    store.Want(requests, std::nullopt);
    WaitUntilIdle(store);

    for (int i = 0; i < 3; ++i) {
        const TPictureResult* result = store.Find(requests[i].Key);
        ASSERT_NE(result, nullptr) << i;
        EXPECT_EQ(result->FileBytes, fileBytes) << i;
        // Index 0 was worked out first, so its file goes when the third one comes, and the run
        // below has to work out that one row again.
        EXPECT_EQ(result->File != nullptr, i > 0) << i << ": the first worked out is let go";
    }
    EXPECT_EQ(Run(rows, store, "out").WorkedOut, 1);
}

}  // namespace
}  // namespace licytex
