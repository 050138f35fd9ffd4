#include "batch/TargetName.h"
#include "engine/formats/FileFormatList.h"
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
#include <QRadioButton>
#include <QTimer>

namespace licytex {
namespace {

constexpr int kFinishPage = 3;

// The wizard on its finish page with a list of small pictures, ready to start.
class ConversionRun : public ::testing::Test, public TWindowFixture {
protected:
    ConversionRun() : TWindowFixture(96) {}

    // Noise, or one flat colour that compresses to almost nothing.
    QString Picture(const std::string& name, int width, int height, bool flat = false)
    {
        const std::string path = folder.File(name);
        TBitmap32 picture = test::Opaque(test::PatternBitmap(width, height));
        if (flat)
            picture.Clear(0xFF336699);
        test::WritePicture(picture, path);
        return QString::fromStdString(path);
    }

    void Start(const QStringList& files)
    {
        window.JvDragDrop1Drop(files);
        ShowPage(kFinishPage);
        btnNext.click();
    }

    QStringList LogLines() const { return Control<QPlainTextEdit>("Memo2").toPlainText().split(QLatin1Char('\n')); }

    std::string Out(const std::string& name) const { return folder.File("out/" + name); }

    test::TTempDir folder;
};

TEST_F(ConversionRun, ConvertsTheListInOrderAndLogsEveryPicture)
{
    Control<QRadioButton>("rgOriginal").click();
    Control<QRadioButton>("cbxSaveToOtherLocation").click();
    Control<QLineEdit>("deFolder").setText(QString::fromStdString(folder.File("out")));
    Control<QCheckBox>("cbxChangeExt").setChecked(true);
    Control<QComboBox>("cbFileExtensions").setCurrentText(QStringLiteral("png"));
    Control<QRadioButton>("rbWaterLogo").click();
    Control<QLineEdit>("ceLogo").setText(QString::fromStdString(folder.File("missing-logo.bmp")));
    const QStringList files = {Picture("a.bmp", 64, 48), Picture("b.bmp", 30, 20), Picture("c.tga", 500, 250, true)};
    window.JvDragDrop1Drop(files);
    lvFiles.topLevelItem(1)->setSelected(true);
    Control<QAction>("actWatermark").trigger();  // the second picture needs the missing logo
    dialogs.Answers = {false};

    ShowPage(kFinishPage);
    btnNext.click();

    const QString missingLogo = QString::fromStdString(folder.File("missing-logo.bmp"));
    EXPECT_EQ(LogLines(),
              (QStringList{"Konwersja: a.bmp...", "Konwersja zakończona. Atrybuty nowego pliku to 64x48", "",
                           "Konwersja: b.bmp...", "Błąd:Plik znaku wodnego nie został znaleziony.", missingLogo,
                           "Konwersja: c.tga...", "Konwersja zakończona. Atrybuty nowego pliku to 400x200", ""}));
    TBitmap32 written;
    FileFormatList().LoadRaster(Out("1.a.png"), written);
    EXPECT_EQ(written.Width(), 64);
    FileFormatList().LoadRaster(Out("3.c.png"), written);
    EXPECT_EQ(written.Width(), 400);
    EXPECT_FALSE(std::filesystem::exists(Out("2.b.png")));

    EXPECT_EQ(Control<QProgressBar>("ProgressBar1").maximum(), 3);
    EXPECT_EQ(Control<QProgressBar>("ProgressBar1").value(), 3);
    EXPECT_EQ(Control<QLabel>("Label19").text(), QStringLiteral("Plik 3 z 3"));
    EXPECT_EQ(Control<TFittedImageView>("resultImage").Image().size(), QSize(500, 250));
    ASSERT_EQ(dialogs.Questions.size(), 1u);
    EXPECT_EQ(dialogs.Questions[0].Text, QStringLiteral("Konwersja zakończona. Zamknąć program?"));
    EXPECT_EQ(FooterState(), "Back+ Next- [&Start] Cancel+");
    EXPECT_TRUE(window.isVisible());
}

TEST_F(ConversionRun, ASourceThatCannotBeShownEndsTheRunWithAnErrorBox)
{
    const QStringList files = {Picture("a.bmp", 20, 10), Picture("gone.bmp", 20, 10), Picture("c.bmp", 20, 10)};
    std::filesystem::remove(files[1].toStdString());
    Start(files);
    EXPECT_EQ(LogLines(),
              (QStringList{"Konwersja: a.bmp...", "Konwersja zakończona. Atrybuty nowego pliku to 20x10", ""}));
    EXPECT_EQ(dialogs.Errors, QStringList{"Cannot open file " + files[1]});
    EXPECT_TRUE(dialogs.Questions.empty());
    EXPECT_EQ(FooterState(), "Back- Next- [&Start] Cancel-");
    EXPECT_FALSE(std::filesystem::exists(folder.File("3." + TodayAsIsoDate() + ".bmp")));
}

TEST_F(ConversionRun, FolderDestinationLeftEmptyFailsEachPicture)
{
    Control<QRadioButton>("cbxSaveToOtherLocation").click();
    Control<QLineEdit>("deFolder").clear();
    Start({Picture("a.bmp", 20, 10), Picture("b.bmp", 20, 10)});
    const QString error = QStringLiteral("Błąd:Nie podano folderu docelowego. Wpisz go w polu \"Zapisuj obrazy w "
                                         "folderze:\" albo zapisuj obrazy w folderze źródłowym.");
    EXPECT_EQ(LogLines(), (QStringList{"Konwersja: a.bmp...", error, "Konwersja: b.bmp...", error}));
}

TEST_F(ConversionRun, ClosingDuringTheRunFinishesItAndThenEnds)
{
    const QStringList files = {Picture("a.bmp", 20, 10), Picture("b.bmp", 20, 10)};
    QTimer::singleShot(0, &window, [this] { window.close(); });
    dialogs.Answers = {false};
    Start(files);
    EXPECT_EQ(LogLines().size(), 6);
    EXPECT_TRUE(std::filesystem::exists(folder.File("2." + TodayAsIsoDate() + ".bmp")));
    EXPECT_EQ(dialogs.Questions.size(), 1u);  // still asked, and the program ends whatever the answer
    EXPECT_FALSE(window.isVisible());
}

}  // namespace
}  // namespace licytex
