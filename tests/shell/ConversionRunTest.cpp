/*
 * Drives the wizard's conversion from a dropped list to its end and checks what the user is left
 * with: log lines, files on disk, questions, footer and result view. A test writes its pictures
 * into a temporary folder, sets options through the named controls, drops the files, opens the
 * finish page and clicks Next. Answers for the expected questions are put into dialogs beforehand,
 * in the order in which they will be asked, while the questions pile up in dialogs.Questions over
 * the whole test. WaitForRun must come before looking at the results of a started run, because the
 * click returns while the run is still going.
 */
#include "batch/TargetName.h"
#include "engine/formats/FileFormatList.h"
#include "engine/io/FileIO.h"
#include "shell/FittedImageView.h"
#include "shell/WindowFixture.h"
#include "support/CodecTesting.h"
#include "support/TempDir.h"
#include "support/TestData.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include <fstream>

namespace licytex {
namespace {

// The index given to ShowPage for the page where Next carries the caption Start and begins the run
// instead of turning a page.
constexpr int kFinishPage = 3;

// The wizard on its finish page with a list of small pictures, ready to start.
class ConversionRun : public ::testing::Test, public TWindowFixture {
protected:
    // 96 dpi leaves the controls at their designed size, so scaling plays no part in these tests.
    ConversionRun() : TWindowFixture(96) {}

    // Noise, or one flat colour that compresses to almost nothing.
    QString Picture(const std::string& name, int width, int height, bool flat = false)
    {
        // WritePicture gets no format besides this path, so the extension in the name decides what
        // kind of file the test starts from.
        const std::string path = folder.File(name);
        TBitmap32 picture = test::Opaque(test::PatternBitmap(width, height));
        // The clear comes after the noise is made and replaces it whole; the leading FF keeps the
        // picture opaque.
        if (flat)
            picture.Clear(0xFF336699);
        test::WritePicture(picture, path);
        return QString::fromStdString(path);
    }

    // Starts the run and lets it work to its end.
    void Start(const QStringList& files)
    {
        // Only for runs that need nothing done to them midway. A test that cancels or closes the
        // window calls StartWithoutWaiting and waits by itself afterwards.
        StartWithoutWaiting(files);
        WaitForRun();
    }
    // Returns as soon as the click is handled. By then the run is either under way or was refused
    // or declined, which IsConverting tells apart. The drop adds to the list, so calling this
    // twice in a test would list the files twice.
    void StartWithoutWaiting(const QStringList& files)
    {
        window.JvDragDrop1Drop(files);
        ShowPage(kFinishPage);
        btnNext.click();
    }
    const TFittedImageView& ResultView() const { return Control<TFittedImageView>("resultImage"); }
    // The name a result gets when a test leaves the naming options alone: place in the list,
    // today's date, extension, as in "2.<date>.bmp". It lies beside the sources, since no other
    // folder was chosen.
    std::string Dated(int number, const std::string& extension) const
    {
        return folder.File(std::to_string(number) + "." + TodayAsIsoDate() + "." + extension);
    }

    // Splitting an empty text gives one empty string, so a log that was never written compares
    // equal to a list holding "", not to an empty list.
    QStringList LogLines() const { return Control<QPlainTextEdit>("Memo2").toPlainText().split(QLatin1Char('\n')); }

    std::string Out(const std::string& name) const { return folder.File("out/" + name); }

    // A member of the derived class is destroyed before the TWindowFixture base, so the folder
    // goes while the window still exists. A started run therefore has to be over before the test
    // ends.
    test::TTempDir folder;
};

// One run covers three outcomes: a picture that keeps its size, one that fails, and one that is
// made smaller. The failure sits in the middle to show that the pictures after it are still
// converted.
TEST_F(ConversionRun, ConvertsTheListInOrderAndLogsEveryPicture)
{
    Control<QRadioButton>("rgOriginal").click();
    Control<QRadioButton>("cbxSaveToOtherLocation").click();
    Control<QLineEdit>("deFolder").setText(QString::fromStdString(folder.File("out")));
    Control<QCheckBox>("cbxChangeExt").setChecked(true);
    Control<QComboBox>("cbFileExtensions").setCurrentText(QStringLiteral("png"));
    Control<QRadioButton>("rbWaterLogo").click();
    Control<QLineEdit>("ceLogo").setText(QString::fromStdString(folder.File("missing-logo.bmp")));
    // The last picture is one flat colour, so its bytes hardly count and only its dimensions can
    // make it shrink: 500x250 becomes 400x200, a factor of 0.8 on both sides.
    const QStringList files = {Picture("a.bmp", 64, 48), Picture("b.bmp", 30, 20), Picture("c.tga", 500, 250, true)};
    window.JvDragDrop1Drop(files);
    // The watermark command works on the selected rows, so only this row gets the mark and the
    // other two never need the logo.
    lvFiles.topLevelItem(1)->setSelected(true);
    Control<QAction>("actWatermark").trigger();  // the second picture needs the missing logo
    // Answers the question at the end of the run. With "No" the window stays open, which the
    // checks on the footer and the results button rely on.
    dialogs.Answers = {false};

    ShowPage(kFinishPage);
    btnNext.click();
    WaitForRun();

    const QString missingLogo = QString::fromStdString(folder.File("missing-logo.bmp"));
    // A converted picture logs three lines, the last one blank. A failed one logs its name and the
    // error without a blank line; here the error itself has a second line with the logo's path.
    // The folder line closes the log.
    EXPECT_EQ(LogLines(),
              (QStringList{"Konwersja: a.bmp...", "Konwersja zakończona. Atrybuty nowego pliku to 64x48", "",
                           "Konwersja: b.bmp...", "Błąd:Plik znaku wodnego nie został znaleziony.", missingLogo,
                           "Konwersja: c.tga...", "Konwersja zakończona. Atrybuty nowego pliku to 400x200", "",
                           "Pliki wynikowe zapisano w folderze: " + QString::fromStdString(folder.File("out"))}));
    TBitmap32 written;
    FileFormatList().LoadRaster(Out("1.a.png"), written);
    EXPECT_EQ(written.Width(), 64);
    // The number in a result's name is the place in the list, not a count of files written: the
    // third picture is "3.c.png" although the second one failed and left no file.
    FileFormatList().LoadRaster(Out("3.c.png"), written);
    EXPECT_EQ(written.Width(), 400);
    EXPECT_FALSE(std::filesystem::exists(Out("2.b.png")));

    // Failed pictures count as progress too, so the bar reaches its maximum of 3 with only two
    // files written.
    EXPECT_EQ(Control<QProgressBar>("ProgressBar1").maximum(), 3);
    EXPECT_EQ(Control<QProgressBar>("ProgressBar1").value(), 3);
    EXPECT_EQ(Control<QLabel>("Label19").text(), QStringLiteral("Plik 3 z 3"));
    // The view holds the picture in its source size of 500x250, not in the 400x200 of the written
    // file.
    EXPECT_EQ(Control<TFittedImageView>("resultImage").Image().size(), QSize(500, 250));
    ASSERT_EQ(dialogs.Questions.size(), 1u);
    EXPECT_EQ(dialogs.Questions[0].Text,
              QStringLiteral("Konwersja zakończona. Zapisano 2 z 3 obrazów, błędy: 1. Zamknąć program?"));
    // After errors the default answer is No, so pressing Enter does not close the window over a
    // log that still has to be read. A run without errors offers Yes.
    EXPECT_EQ(dialogs.Questions[0].Default, TAnswer::No);
    // Plus and minus show which buttons are on, and the brackets hold the caption of Next. Next is
    // off after a run, so the same run cannot be started twice by a second click.
    EXPECT_EQ(FooterState(), "Back+ Next- [&Start] Cancel+");
    EXPECT_TRUE(window.isVisible());

    // The seller is shown where the files went.
    auto& openResults = Control<QPushButton>("btnOpenResults");
    ASSERT_TRUE(openResults.isVisibleTo(&window));
    EXPECT_EQ(openResults.text(), QStringLiteral("Otwórz folder z wynikami"));
    openResults.click();
    ASSERT_EQ(openedUrls.size(), 1u);
    EXPECT_EQ(openedUrls[0], QUrl::fromLocalFile(QString::fromStdString(folder.File("out"))));
}

TEST_F(ConversionRun, PicturesThatCannotBeReadAreLoggedAndTheRunGoesOn)
{
    const QStringList files = {Picture("gone.bmp", 20, 10), Picture("a.bmp", 20, 10),
                               QString::fromStdString(folder.File("notes.jpg"))};
    // The file is gone before it is dropped, yet the log names it as the first picture. The drop
    // takes it by its name, and the missing file only shows up when the run tries to read it.
    std::filesystem::remove(files[0].toStdString());
    // The unnamed stream is closed at the end of this statement, so the text is on disk before the
    // run reads it.
    std::ofstream(files[2].toStdString()) << "a text file, not a photo";
    dialogs.Answers = {false};
    Start(files);

    EXPECT_EQ(LogLines(),
              (QStringList{"Konwersja: gone.bmp...",
                           "Błąd:Cannot open file " + files[0] + ": nie ma takiego pliku ani folderu",
                           "Konwersja: a.bmp...", "Konwersja zakończona. Atrybuty nowego pliku to 20x10", "",
                           "Konwersja: notes.jpg...", "Błąd:JPEG error #53",
                           "Pliki wynikowe zapisano w folderze: " + QString::fromStdString(folder.Path().string())}));
    // Only the middle picture is written, and it keeps the number 2 of its place.
    EXPECT_FALSE(std::filesystem::exists(Dated(1, "bmp")));
    EXPECT_TRUE(std::filesystem::exists(Dated(2, "bmp")));
    EXPECT_FALSE(std::filesystem::exists(Dated(3, "jpg")));
    EXPECT_EQ(Control<QLabel>("Label19").text(), QStringLiteral("Plik 3 z 3"));
    // The result view says why the last picture is not shown.
    EXPECT_TRUE(ResultView().Image().isNull());
    EXPECT_EQ(ResultView().Placeholder(), QStringLiteral("JPEG error #53"));
    // Failures of single pictures go to the log and the result view. A message box for each would
    // hold up the run.
    EXPECT_TRUE(dialogs.Errors.isEmpty());
    ASSERT_EQ(dialogs.Questions.size(), 1u);
    EXPECT_EQ(dialogs.Questions[0].Text,
              QStringLiteral("Konwersja zakończona. Zapisano 1 z 3 obrazów, błędy: 2. Zamknąć program?"));
    EXPECT_EQ(dialogs.Questions[0].Default, TAnswer::No);
    EXPECT_EQ(FooterState(), "Back+ Next- [&Start] Cancel+");
}

TEST_F(ConversionRun, AsksBeforeResultsReplaceTheirSources)
{
    Control<QRadioButton>("rgOriginalFileName").click();
    const QStringList files = {Picture("a.bmp", 300, 200), Picture("b.bmp", 300, 200)};
    // Bytes are compared instead of dates or existence, because the result has the same name as
    // its source and a replaced file would otherwise look untouched.
    const TByteStream original = ReadWholeFile(files[0].toStdString());
    dialogs.Answers = {false};
    StartWithoutWaiting(files);

    ASSERT_EQ(dialogs.Questions.size(), 1u);
    EXPECT_EQ(dialogs.Questions[0].Caption, QStringLiteral("Start"));
    EXPECT_EQ(dialogs.Questions[0].Text, QStringLiteral("Wyniki zastąpią 2 pliki źródłowe. Kontynuować?"));
    EXPECT_EQ(dialogs.Questions[0].Default, TAnswer::No);
    // After "No" nothing has begun: the source is unchanged, the log is empty and Next stays on,
    // so the user can change the settings or simply start again.
    EXPECT_FALSE(window.IsConverting());
    EXPECT_EQ(ReadWholeFile(files[0].toStdString()), original);
    EXPECT_TRUE(LogLines() == QStringList{""});
    EXPECT_EQ(FooterState(), "Back+ Next+ [&Start] Cancel+");

    // The first answer allows the replacing, the second declines to close at the end. Together
    // with the question declined before, that makes the three counted below.
    dialogs.Answers = {true, false};
    btnNext.click();
    WaitForRun();
    ASSERT_EQ(dialogs.Questions.size(), 3u);
    EXPECT_EQ(dialogs.Questions[2].Text, QStringLiteral("Konwersja zakończona. Zamknąć program?"));
    // At three bytes a pixel 300x200 is 180000 bytes, far above the 50 kB a new row starts with,
    // so a real conversion cannot leave the same bytes behind.
    EXPECT_NE(ReadWholeFile(files[0].toStdString()), original);
}

TEST_F(ConversionRun, ACustomNameThatWouldLeaveTheFolderIsRefusedOnceAtStart)
{
    Control<QRadioButton>("rgCustom").click();
    Control<QLineEdit>("edNazwaWlasna").setText(QStringLiteral("/../zdjecie"));
    // Two pictures would both get the bad name, but the check is made once for the setting before
    // the run, so one message is expected rather than one per picture.
    StartWithoutWaiting({Picture("a.bmp", 20, 10), Picture("b.bmp", 20, 10)});
    EXPECT_EQ(dialogs.Errors, QStringList{QStringLiteral("Własna nazwa plików \"/../zdjecie\" nie może zawierać "
                                                         "znaku \"/\" ani być \".\" lub \"..\": plik trafiłby poza "
                                                         "swój folder.")});
    EXPECT_FALSE(window.IsConverting());
    EXPECT_TRUE(dialogs.Questions.empty());
    EXPECT_EQ(FooterState(), "Back+ Next+ [&Start] Cancel+");
    // The empty braces stand for the end iterator. Two entries are the two sources, so the refused
    // start wrote nothing into the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 2);
}

TEST_F(ConversionRun, PicturesWhoseFilesClashAreNamedAndTheRunDoesNotStart)
{
    Control<QRadioButton>("rgOriginalFileName").click();
    Control<QCheckBox>("cbxChangeExt").setChecked(true);
    Control<QComboBox>("cbFileExtensions").setCurrentText(QStringLiteral("png"));
    // With the original names and png as the type, a.bmp becomes a.png. That is the source of the
    // second picture and also the second picture's own result, so one pair of files gives both
    // lines of the message.
    const QStringList files = {Picture("a.bmp", 30, 20), Picture("a.png", 30, 20)};
    const TByteStream original = ReadWholeFile(files[1].toStdString());
    StartWithoutWaiting(files);

    EXPECT_EQ(dialogs.Errors,
              QStringList{QStringLiteral("Konwersja nie rozpoczęła się: pliki wynikowe zastąpiłyby pliki, które ta "
                                         "konwersja czyta lub zapisuje. Zmień nazewnictwo lub folder docelowy, albo "
                                         "usuń powtórzone obrazy z listy.\n"
                                         "Obraz 1 (a.bmp) zastąpiłby plik źródłowy obrazu 2 (a.png): ") +
                          files[1] +
                          QStringLiteral("\nObrazy 1 (a.bmp) i 2 (a.png) zostałyby zapisane do tego "
                                         "samego pliku: ") +
                          files[1]});
    EXPECT_FALSE(window.IsConverting());
    // Picture 2 would replace its own source, which alone leads to a question. The clash check
    // comes first and ends the start, so the question is never reached.
    EXPECT_TRUE(dialogs.Questions.empty()) << "not even whether to replace a source";
    EXPECT_EQ(FooterState(), "Back+ Next+ [&Start] Cancel+");
    EXPECT_EQ(ReadWholeFile(files[1].toStdString()), original);
    EXPECT_FALSE(std::filesystem::exists(folder.File("a.bmp.png")));
}

TEST_F(ConversionRun, NoReplaceQuestionWhenNoResultIsItsSource)
{
    Control<QRadioButton>("rgOriginalFileName").click();
    Control<QCheckBox>("cbxChangeExt").setChecked(true);
    Control<QComboBox>("cbFileExtensions").setCurrentText(QStringLiteral("jpg"));
    dialogs.Answers = {false};
    Start({Picture("a.bmp", 30, 20)});
    // The result a.jpg differs from its source a.bmp, so the only question is the one at the end.
    // The caption "Koniec" tells it from the replace question, whose caption is "Start".
    ASSERT_EQ(dialogs.Questions.size(), 1u);
    EXPECT_EQ(dialogs.Questions[0].Caption, QStringLiteral("Koniec"));
    EXPECT_TRUE(std::filesystem::exists(folder.File("a.jpg")));
}

TEST_F(ConversionRun, CancelStopsAfterTheCurrentPicture)
{
    const QStringList files = {Picture("a.bmp", 20, 10), Picture("b.bmp", 20, 10), Picture("c.bmp", 20, 10)};
    dialogs.Answers = {true};
    StartWithoutWaiting(files);
    // The click lands while the first picture is still being worked on. That picture is completed,
    // and the stop takes effect before the second.
    btnCancel.click();
    WaitForRun();

    ASSERT_EQ(dialogs.Questions.size(), 1u);  // no end question after a stop
    EXPECT_EQ(dialogs.Questions[0].Caption, QStringLiteral("Koniec"));
    EXPECT_EQ(dialogs.Questions[0].Text, QStringLiteral("Przerwać konwersję po bieżącym obrazie?"));
    // Two skipped pictures are the three in the list less the one finished. The folder line still
    // follows, because a file was saved.
    EXPECT_EQ(LogLines(),
              (QStringList{"Konwersja: a.bmp...", "Konwersja zakończona. Atrybuty nowego pliku to 20x10", "",
                           "Konwersja przerwana przez użytkownika. Pominięte obrazy: 2.",
                           "Pliki wynikowe zapisano w folderze: " + QString::fromStdString(folder.Path().string())}));
    EXPECT_TRUE(std::filesystem::exists(Dated(1, "bmp")));
    EXPECT_FALSE(std::filesystem::exists(Dated(2, "bmp")));
    EXPECT_EQ(FooterState(), "Back+ Next- [&Start] Cancel+");

    // Back and Next make a new run possible.
    btnBack.click();
    btnNext.click();
    // Set just before the second start, since this run goes to its end and asks whether to close.
    dialogs.Answers = {false};
    btnNext.click();
    WaitForRun();
    EXPECT_TRUE(std::filesystem::exists(Dated(3, "bmp")));
    // Three pictures with three lines each and the folder line make 10. The five lines of the
    // stopped run are gone, so a new run starts with an empty log.
    EXPECT_EQ(LogLines().size(), 10);
}

TEST_F(ConversionRun, StopAnsweredNoLetsTheRunFinish)
{
    // The first "No" answers the stop question and the second the one at the end, which is asked
    // here because the run was not stopped.
    dialogs.Answers = {false, false};
    StartWithoutWaiting({Picture("a.bmp", 20, 10), Picture("b.bmp", 20, 10)});
    btnCancel.click();
    WaitForRun();
    EXPECT_TRUE(std::filesystem::exists(Dated(2, "bmp")));
    ASSERT_EQ(dialogs.Questions.size(), 2u);
    EXPECT_EQ(dialogs.Questions[1].Text, QStringLiteral("Konwersja zakończona. Zamknąć program?"));
    EXPECT_EQ(dialogs.Questions[1].Default, TAnswer::Yes);
}

TEST_F(ConversionRun, FolderDestinationLeftEmptyFailsEachPicture)
{
    Control<QRadioButton>("cbxSaveToOtherLocation").click();
    Control<QLineEdit>("deFolder").clear();
    Start({Picture("a.bmp", 20, 10), Picture("b.bmp", 20, 10)});
    const QString error = QStringLiteral("Błąd:Nie podano folderu docelowego. Wpisz go w polu \"Zapisuj obrazy w "
                                         "folderze:\" albo zapisuj obrazy w folderze źródłowym.");
    // Two lines for each picture and no folder line at the end, since nothing was saved.
    EXPECT_EQ(LogLines(), (QStringList{"Konwersja: a.bmp...", error, "Konwersja: b.bmp...", error}));
}

// Only a stored settings index can choose such a type; the list itself does not offer it.
TEST_F(ConversionRun, ATypeThatCannotBeWrittenFailsEachPictureWithTheReason)
{
    Control<QCheckBox>("cbxChangeExt").setChecked(true);
    // Chosen by index, the way a stored setting does it, so the choice does not depend on what the
    // list offers.
    Control<QComboBox>("cbFileExtensions").setCurrentIndex(18);  // eps
    Start({Picture("a.bmp", 20, 10), Picture("b.bmp", 20, 10)});
    const QString error =
        QStringLiteral("Błąd:Format EPS jest obsługiwany tylko do odczytu. Wybierz inny typ pliku wyjściowego.");
    EXPECT_EQ(LogLines(), (QStringList{"Konwersja: a.bmp...", error, "Konwersja: b.bmp...", error}));
    EXPECT_FALSE(std::filesystem::exists(folder.File("1." + TodayAsIsoDate() + ".eps")));
}

// Closing during the run finishes the current picture out of sight, then asks whether to end: "Tak"
// ends the program, "Nie" brings the window back with the run stopped.
class ClosingDuringTheRun : public ConversionRun, public ::testing::WithParamInterface<bool> {};

TEST_P(ClosingDuringTheRun, FinishesTheCurrentPictureAndAsks)
{
    const bool answer = GetParam();
    dialogs.Answers = {answer};
    StartWithoutWaiting({Picture("a.bmp", 20, 10), Picture("b.bmp", 20, 10)});
    // Comes while the first picture is being converted. The window hides at once, but the program
    // must live on until that picture is written and the question is answered.
    window.close();
    EXPECT_FALSE(window.isVisible());
    WaitForRun();
    EXPECT_TRUE(std::filesystem::exists(Dated(1, "bmp")));
    EXPECT_FALSE(std::filesystem::exists(Dated(2, "bmp")));
    ASSERT_EQ(dialogs.Questions.size(), 1u);
    EXPECT_EQ(dialogs.Questions[0].Text,
              QStringLiteral("Konwersja przerwana. Zapisano 1 z 2 obrazów. Zamknąć program?"));
    // "Tak" leaves the window hidden and "Nie" shows it again, so visibility is the opposite of
    // the answer. The footer is only worth checking when the window is back.
    EXPECT_EQ(window.isVisible(), !answer);
    if (!answer) {
        EXPECT_EQ(FooterState(), "Back+ Next- [&Start] Cancel+");
    }
}

// The lambda turns the parameter into the end of the test's name, so a failure reads Yes or No
// instead of an index.
INSTANTIATE_TEST_SUITE_P(ConversionRun, ClosingDuringTheRun, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Yes" : "No"); });

}  // namespace
}  // namespace licytex
