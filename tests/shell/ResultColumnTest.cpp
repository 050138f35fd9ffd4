/*
 * Checks the column that foretells, for each row of the picture list, the file a run would write.
 * The fixture works the real window through its controls: it sets options, drops pictures into the
 * list, and waits until the result store is idle before reading cells. One suite then starts a run
 * and compares the cells with the files on disk, another counts how many jobs a change causes, and
 * the last reads tooltips and errors. Options are mostly set before rows are added, and the job
 * count is taken only after waiting.
 */
#include "batch/TargetName.h"
#include "engine/formats/FileFormatList.h"
#include "engine/io/FileIO.h"
#include "shell/ConfigurationPage.h"
#include "shell/PictureResult.h"
#include "shell/ResultStore.h"
#include "shell/WindowFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>

#include <filesystem>
#include <fstream>
#include <functional>

namespace licytex {
namespace {

constexpr int kImagePage = 1;
constexpr int kFinishPage = 3;
constexpr int kResultColumn = 6;

// The image page with pictures of noise in a folder; runs write into its "out" folder as N.name.ext.
class ResultColumn : public TWindowFixture {
public:
    ResultColumn() : TWindowFixture(96)
    {
        Control<QRadioButton>("rgOriginal").click();
        Control<QRadioButton>("cbxSaveToOtherLocation").click();
        // Only the path is set here, nothing is created; tests below check that the folder is
        // still missing when no picture could be written.
        Control<QLineEdit>("deFolder").setText(QString::fromStdString(folder.File("out")));
        ShowPage(kImagePage);
    }

    QString Picture(const std::string& name, int width, int height)
    {
        const std::string path = folder.File(name);
        test::WritePicture(test::Opaque(test::PatternBitmap(width, height)), path);
        return QString::fromStdString(path);
    }
    // A row of the list with its budget in kB and its watermark mark.
    void AddRow(const QString& path, int kilobytes, bool marked)
    {
        window.JvDragDrop1Drop({path});
        // The new row is the last one. It has to be selected, because the size box and the
        // watermark action work on the selection.
        Select(lvFiles.topLevelItemCount() - 1);
        PickSize(kilobytes);
        if (marked)
            Control<QAction>("actWatermark").trigger();
    }
    void PickSize(int kilobytes)
    {
        QComboBox& size = Control<QComboBox>("cbFileSize");
        size.setCurrentText(QString::number(kilobytes));
        // Qt sends activated only when a user picks an entry, not when code sets the text, so the
        // signal is emitted by hand.
        emit size.activated(size.currentIndex());
    }
    void Select(int row)
    {
        lvFiles.clearSelection();
        lvFiles.topLevelItem(row)->setSelected(true);
    }

    void WaitForResults() const
    {
        WaitUntil([this] { return !window.Results().Busy(); });
    }
    QString Cell(int row) const { return lvFiles.topLevelItem(row)->text(kResultColumn); }
    QString Tooltip(int row) const { return lvFiles.topLevelItem(row)->toolTip(kResultColumn); }
    QStringList Cells() const
    {
        QStringList cells;
        for (int row = 0; row < lvFiles.topLevelItemCount(); ++row)
            cells.append(Cell(row));
        return cells;
    }
    int Jobs() const { return window.Results().JobsRun(); }

    void Start()
    {
        dialogs.Answers = {false};
        ShowPage(kFinishPage);
        // The finish page must be showing: there this button starts the run.
        btnNext.click();
        WaitForRun();
    }

    test::TTempDir folder;
};

// What a cell says of a written file: its size and its length in kB of 1000 bytes, rounded up.
QString Described(const std::filesystem::path& file)
{
    TBitmap32 picture;
    FileFormatList().LoadRaster(file.string(), picture);
    // Adding 999 before the whole-number division rounds up: 1000 bytes give 1999 / 1000 = 1,
    // while 1001 give 2000 / 1000 = 2.
    const auto kilobytes = (std::filesystem::file_size(file) + 999) / 1000;
    return QStringLiteral("%1×%2, %3 kB").arg(picture.Width()).arg(picture.Height()).arg(kilobytes);
}

struct TOptionsCase {
    const char* Name;
    const char* OutputType;  // empty: the source's own
    bool RescaleToFit;
    bool WatermarkBeforeResize;
};
// GoogleTest finds this overload by the argument's type and prints the name in failure messages
// instead of raw bytes.
void PrintTo(const TOptionsCase& options, std::ostream* stream) { *stream << options.Name; }

class ResultColumnShowsWhatARunWrites : public ResultColumn, public ::testing::TestWithParam<TOptionsCase> {};

TEST_P(ResultColumnShowsWhatARunWrites, ForEveryRow)
{
    const TOptionsCase& options = GetParam();
    if (*options.OutputType) {
        Control<QCheckBox>("cbxChangeExt").setChecked(true);
        Control<QComboBox>("cbFileExtensions").setCurrentText(QString::fromLatin1(options.OutputType));
    }
    Control<QRadioButton>(options.RescaleToFit ? "rgRescale" : "rgNoChange").click();
    Control<QRadioButton>(options.WatermarkBeforeResize ? "rbZnakBefore" : "rbZnakAfter").click();
    const QString broken = QString::fromStdString(folder.File("notes.jpg"));
    // The temporary stream is closed at the end of this statement, so the text is in the file
    // before its row is added.
    std::ofstream(broken.toStdString()) << "a text file, not a photo";
    AddRow(Picture("a.bmp", 300, 200), 50, true);
    AddRow(Picture("b.tga", 120, 90), 100, false);
    AddRow(Picture("c.bmp", 640, 480), 200, true);
    AddRow(Picture("d.bmp", 500, 250), 50, false);
    AddRow(broken, 50, false);
    EXPECT_EQ(Cells(), QStringList(5, QStringLiteral("…"))) << "results come through the event loop";
    WaitForResults();
    const QStringList cells = Cells();
    const int jobs = Jobs();

    Start();

    std::map<int, std::filesystem::path> written;  // by row number
    // stoi stops at the first character that is no digit, so a name such as "3.c.bmp" gives row
    // number 3. Numbers start at 1, the cells at 0.
    for (const auto& file : std::filesystem::directory_iterator(folder.File("out")))
        written[std::stoi(file.path().filename().string())] = file.path();
    ASSERT_EQ(written.size(), 4u) << "the broken picture writes nothing";
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(cells[row], Described(written[row + 1])) << "row " << row + 1;
    EXPECT_TRUE(cells[4].startsWith(QStringLiteral("błąd: "))) << cells[4].toStdString();
    EXPECT_FALSE(cells[4].contains(QLatin1Char('\n')));
    // The run itself must add no job to the store's count.
    EXPECT_EQ(Jobs(), jobs);
}

INSTANTIATE_TEST_SUITE_P(Options, ResultColumnShowsWhatARunWrites,
                         ::testing::Values(TOptionsCase{"SourceTypesFitted", "", true, false},
                                           TOptionsCase{"JpegNotFitted", "jpg", false, false},
                                           TOptionsCase{"PngWatermarkedFirst", "png", true, true}),
                         [](const auto& info) { return std::string(info.param.Name); });

// A change made to a settled list of three rows with the middle one selected, and the number of
// jobs it should cause: 1 for a single row, 3 for the whole list, 0 for none.
struct TChangeCase {
    const char* Name;
    std::function<void(ResultColumn&)> Change;
    int Recomputed;
};
void PrintTo(const TChangeCase& change, std::ostream* stream) { *stream << change.Name; }

class ResultColumnRecomputes : public ResultColumn, public ::testing::TestWithParam<TChangeCase> {};

TEST_P(ResultColumnRecomputes, OnlyWhatAChangeAffects)
{
    AddRow(Picture("a.bmp", 300, 200), 50, false);
    AddRow(Picture("b.bmp", 120, 90), 50, false);
    AddRow(Picture("c.bmp", 640, 480), 100, false);
    Select(1);
    WaitForResults();
    const int jobs = Jobs();

    GetParam().Change(*this);
    WaitForResults();

    EXPECT_EQ(Jobs() - jobs, GetParam().Recomputed);
    // Whatever was kept or worked out again, the cells show the current rows.
    const TBatchSettings settings = window.ConfigurationPage().BatchSettings();
    int row = 0;
    for (const TImageRow* imageRow : window.ImageRows()) {
        // The result is looked up by a key made from the row and the current settings, so one left
        // over from before the change is found only if its key still fits.
        const TPictureResult* result = window.Results().Find(
            ResultKeyOf({imageRow->FilePath, imageRow->TargetSize, imageRow->Watermark}, settings));
        ASSERT_NE(result, nullptr) << "row " << row + 1;
        EXPECT_EQ(Cell(row++), QStringLiteral("%1×%2, %3 kB")
                                   .arg(result->Width)
                                   .arg(result->Height)
                                   .arg((result->FileBytes + 999) / 1000));
    }
}

// A new bound for the rescale counts for all three rows, even for b.bmp, which at 120 × 90 is
// already smaller than 200. The watermark text costs nothing while no row is marked, and neither
// do names, folders or the order of rows.
INSTANTIATE_TEST_SUITE_P(
    Changes, ResultColumnRecomputes,
    ::testing::Values(
        TChangeCase{"SizeOfARow", [](ResultColumn& list) { list.PickSize(100); }, 1},
        TChangeCase{"MarkOfARow", [](ResultColumn& list) { list.Control<QAction>("actWatermark").trigger(); }, 1},
        TChangeCase{"Rotation", [](ResultColumn& list) { list.Control<QAction>("actRight").trigger(); }, 1},
        TChangeCase{"PictureChangedOnDisk",
                    [](ResultColumn& list) {
                        // Overwrites the first picture with one of as many pixels, 60,000, but the
                        // other way up. The selected row is the second, so the change is to a row
                        // not being worked on.
                        list.Picture("a.bmp", 200, 300);
                        list.Select(0);  // any refresh notices it
                    },
                    1},
        TChangeCase{"OutputType",
                    [](ResultColumn& list) {
                        // The type is set before the box is ticked. The other way round, the list
                        // could first ask for the type chosen earlier, and those jobs would join
                        // the count.
                        list.Control<QComboBox>("cbFileExtensions").setCurrentText(QStringLiteral("png"));
                        list.Control<QCheckBox>("cbxChangeExt").setChecked(true);
                    },
                    3},
        TChangeCase{"BoundOfTheRescale", [](ResultColumn& list) { list.Control<QSpinBox>("seX").setValue(200); }, 3},
        TChangeCase{"WatermarkTextWithNoRowMarked",
                    [](ResultColumn& list) { list.Control<QLineEdit>("edWatermarkText").setText(QStringLiteral("x")); },
                    0},
        TChangeCase{"NamingAndFolder",
                    [](ResultColumn& list) {
                        list.Control<QRadioButton>("rgDate").click();
                        list.Control<QLineEdit>("deFolder").setText(QString::fromStdString(list.folder.File("b")));
                    },
                    0},
        TChangeCase{"RowsMoving", [](ResultColumn& list) { list.Control<QAction>("acDown").trigger(); }, 0}),
    [](const auto& info) { return std::string(info.param.Name); });

class ResultColumnTooltip : public ResultColumn, public ::testing::Test {};

TEST_F(ResultColumnTooltip, TheBestPictureShowsItsQualityAndStartWritesThatFile)
{
    Control<QCheckBox>("cbxChangeExt").setChecked(true);
    Control<QComboBox>("cbFileExtensions").setCurrentText(QStringLiteral("jpg"));
    Control<QRadioButton>("rgNoChange").click();
    Control<QRadioButton>("rbFitBest").click();
    const QString source = Picture("a.bmp", 900, 600);
    AddRow(source, 50, true);
    WaitForResults();
    const QString cell = Cell(0);
    const QRegularExpressionMatch parts =
        QRegularExpression(QStringLiteral("^\\d+×\\d+, \\d+ kB, jakość (\\d+)$")).match(cell);
    ASSERT_TRUE(parts.hasMatch()) << cell.toStdString();
    EXPECT_EQ(Tooltip(0), source + QLatin1Char('\n') + cell) << "the tooltip holds the line the column cuts";

    Start();
    const auto file = std::filesystem::directory_iterator(folder.File("out"))->path();
    // Size and length are read back from the written file; the quality is taken from the cell and
    // checked against the log below.
    EXPECT_EQ(Described(file) + QStringLiteral(", jakość ") + parts.captured(1), cell);
    EXPECT_TRUE(
        Control<QPlainTextEdit>("Memo2").toPlainText().contains(QStringLiteral(", jakość JPEG ") + parts.captured(1)));
}

TEST_F(ResultColumnTooltip, SaysWhichLargerBudgetsWouldGiveTheSameFile)
{
    const QString flat = QString::fromStdString(folder.File("flat.png"));
    TBitmap32 flatPicture(1000, 800);
    flatPicture.Clear(0xFF336699);
    test::WritePicture(flatPicture, flat.toStdString());
    const QString small = Picture("small.bmp", 40, 30);
    // One picture three times, once per budget. A tooltip names only budgets larger than the row's
    // own, so the row at 200 kB has nothing to add.
    AddRow(small, 50, false);
    AddRow(small, 100, false);
    AddRow(small, 200, false);
    AddRow(Picture("noise.bmp", 640, 480), 50, false);  // shrunk to fit: a larger budget gives more
    AddRow(flat, 50, false);                            // fitted into 400 × 400 well within 50 kB
    WaitForResults();

    const QString same = QStringLiteral("\nPrzy %1 kB wynik byłby taki sam");
    EXPECT_EQ(Tooltip(0), small + same.arg(QStringLiteral("100 i 200")));
    EXPECT_EQ(Tooltip(1), small + same.arg(QStringLiteral("200")));
    EXPECT_EQ(Tooltip(2), small);
    EXPECT_EQ(Tooltip(3), QString::fromStdString(folder.File("noise.bmp")));
    EXPECT_EQ(Tooltip(4), flat + same.arg(QStringLiteral("100 i 200")));
    // Scaled by 0.4 to fit the bound: 1000 becomes 400 and 800 becomes 320.
    EXPECT_TRUE(Cell(4).startsWith(QStringLiteral("400×320, "))) << Cell(4).toStdString();

    // The engine itself gives the same files at the larger budgets.
    const TBatchSettings settings = window.ConfigurationPage().BatchSettings();
    for (const QString& path : {small, flat}) {
        std::vector<TByteStream> files;
        for (const std::int32_t budget : kTargetSizes) {
            const TBatchRow row{path.toStdString(), budget, false};
            // Works the result out directly, past the window and its store, with the budget as the
            // only difference between the files.
            files.push_back(*WorkOutResult({ResultKeyOf(row, settings), settings, 1, TodayAsIsoDate()}).File);
        }
        EXPECT_EQ(files[0], files[1]);
        EXPECT_EQ(files[0], files[2]);
    }
}

TEST_F(ResultColumnTooltip, APictureThatCannotBeConvertedShowsWhyOnOneLine)
{
    const QString missing = QString::fromStdString(folder.File("gone.bmp"));
    AddRow(missing, 50, false);
    WaitForResults();
    EXPECT_EQ(Cell(0), QStringLiteral("błąd: Plik źródłowy nie został znaleziony. ") + missing);
    // The tooltip keeps the line breaks of the message, which the cell replaces with spaces.
    EXPECT_EQ(Tooltip(0), missing + QStringLiteral("\nPlik źródłowy nie został znaleziony.\n") + missing);
    // No run was started: working out a result must not create the output folder.
    EXPECT_FALSE(std::filesystem::exists(folder.File("out")));
}

// A settings file can leave every naming scheme unchosen; no picture can then be written.
TEST_F(ResultColumnTooltip, NoNamingSchemeShowsTheErrorOfTheRun)
{
    AddRow(Picture("a.bmp", 40, 30), 50, false);
    // A plain setChecked(false) has no effect on the checked button of an exclusive group, hence
    // the helper.
    for (const char* name : {"rgOriginal", "rgDate", "rgCustom", "rgOriginalFileName"})
        SetRadioChecked(Control<QRadioButton>(name), false);
    WaitForResults();
    EXPECT_EQ(Cell(0), QStringLiteral("błąd: Unable to create directory"));
    Start();
    // The whole log is compared: the run reports the same reason as the cell and nothing after it.
    EXPECT_EQ(Control<QPlainTextEdit>("Memo2").toPlainText().split(QLatin1Char('\n')),
              (QStringList{"Konwersja: a.bmp...", "Błąd:Unable to create directory"}));
    EXPECT_FALSE(std::filesystem::exists(folder.File("out")));
}

}  // namespace
}  // namespace licytex
