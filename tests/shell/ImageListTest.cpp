/*
 * Works the image page as a user would, by dropping or choosing files, selecting rows and
 * triggering commands, and reads back the cells, the fee summary, the command states and the
 * preview. Most checks compare texts as shown, so the fixture fixes the regional settings and
 * gives each test its own picture folder. Fees depend on a row's place, size and thumbnail mark,
 * which is why moving, removing and marking are checked against the same summary. Previews are
 * made in the background and have to be waited for, which the fixture's preview helpers do.
 */
#include "engine/formats/FileFormatList.h"
#include "imagelist/PreviewCaption.h"
#include "shell/FittedImageView.h"
#include "shell/RasterImage.h"
#include "shell/WindowFixture.h"
#include "support/CodecTesting.h"
#include "support/TempDir.h"
#include "support/TestData.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLocale>
#include <QMenu>

#include <filesystem>
#include <fstream>

namespace licytex {
namespace {

constexpr int kImagePage = 1;

// Separators become "|", so a comparison also covers how a menu is grouped, not only the order of
// its commands.
QStringList Texts(const QList<QAction*>& actions)
{
    QStringList texts;
    for (const QAction* action : actions)
        texts.append(action->isSeparator() ? QStringLiteral("|") : action->text());
    return texts;
}

// The image page with a picture folder; fees are shown with a comma unless a test says otherwise.
class ImageList : public ::testing::Test, public TWindowFixture {
protected:
    ImageList() : TWindowFixture(96)
    {
        // Runs after the base class has built the window, so texts made at startup still have a
        // decimal point. Texts made from here on have a comma.
        QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
        ShowPage(kImagePage);
    }
    // The default locale belongs to the whole process. Without this the next test's window would
    // start with the Polish one.
    ~ImageList() override { QLocale::setDefault(QLocale::c()); }

    QString Picture(const std::string& name, int width = 12, int height = 9)
    {
        const std::string path = folder.File(name);
        test::WritePicture(test::Opaque(test::PatternBitmap(width, height)), path);
        return QString::fromStdString(path);
    }

    // Writes p1.bmp, p2.bmp and so on and drops them in one go. Dropping neither opens the picture
    // dialog nor asks about the number of pictures.
    void Drop(int count)
    {
        QStringList files;
        for (int i = 0; i < count; ++i)
            files.append(Picture("p" + std::to_string(i + 1) + ".bmp"));
        window.JvDragDrop1Drop(files);
    }

    void Add(const QStringList& files)
    {
        // What the simulated dialog will return has to be in place before the command runs, since
        // the command asks for it at once.
        dialogs.ChosenPictures = files;
        Action("acAdd").trigger();
    }

    void Select(std::initializer_list<int> rows)
    {
        // Starts from nothing, so the rows given are the whole selection afterwards. Rows count
        // from 0 here, while the first column shows them from 1.
        lvFiles.clearSelection();
        for (int row : rows)
            lvFiles.topLevelItem(row)->setSelected(true);
    }

    QAction& Action(const char* name) const { return Control<QAction>(name); }
    QString Cell(int row, int column) const { return lvFiles.topLevelItem(row)->text(column); }
    QStringList Column(int column) const
    {
        QStringList cells;
        for (int row = 0; row < lvFiles.topLevelItemCount(); ++row)
            cells.append(Cell(row, column));
        return cells;
    }
    // Goes through the list from the top, so the result is in row order however the rows were
    // selected.
    QList<int> SelectedRows() const
    {
        QList<int> rows;
        for (int row = 0; row < lvFiles.topLevelItemCount(); ++row)
            if (lvFiles.topLevelItem(row)->isSelected())
                rows.append(row);
        return rows;
    }
    // "Ilość Do50 Do200 Miniaturka Opłaty" as shown.
    QString Summary() const
    {
        QStringList values;
        for (const char* name : {"lblIlosc", "lbl50", "lbl200", "lblMiniaturka", "lblOplaty"})
            values.append(Control<QLabel>(name).text());
        return values.join(QLatin1Char(' '));
    }
    // Which row commands are on: "Remove Up Down Thumbnail Size Rotate Watermark" as +/-.
    std::string Commands() const
    {
        std::string state;
        // Pointers, because an initializer list cannot hold references. Size and rotation are a
        // combo box and a menu, so their states are read separately below.
        for (const QAction* action : {&Action("acRemove"), &Action("acUp"), &Action("acDown"), &Action("acMiniaturka")})
            state += action->isEnabled() ? '+' : '-';
        state += Control<QComboBox>("cbFileSize").isEnabled() ? '+' : '-';
        state += Control<QMenu>("miRotate").menuAction()->isEnabled() ? '+' : '-';
        state += Action("actWatermark").isEnabled() ? '+' : '-';
        return state;
    }
    void PickSize(const QString& kilobytes)
    {
        QComboBox& box = Control<QComboBox>("cbFileSize");
        box.setCurrentText(kilobytes);
        // Setting the text from code does not send activated, which Qt keeps for choices made by
        // the user. Without this line the box would change and the rows would not.
        emit box.activated(box.currentIndex());
    }
    const QImage& Preview() const
    {
        // The picture arrives some time after the selection changes; read without waiting, the
        // view could still hold the row before.
        WaitForPreview();
        return Control<TFittedImageView>("img").Image();
    }
    QString PreviewPlaceholder() const
    {
        WaitForPreview();
        return Control<TFittedImageView>("img").Placeholder();
    }

    test::TTempDir folder;
};

TEST_F(ImageList, CommandsCaptionsAndPlaces)
{
    const std::vector<std::pair<const char*, const char*>> captions = {
        {"acAdd", "Dodaj obraz"},
        {"acRemove", "Usuń obraz"},
        {"acUp", "W górę"},
        {"acDown", "W dół"},
        {"acMiniaturka", "Użyj tego rysunku jako miniaturki"},
        {"actLeft", "W lewo"},
        {"actRight", "W prawo"},
        {"actWatermark", "Znak wodny"}};
    for (const auto& [name, caption] : captions) {
        EXPECT_EQ(Action(name).text(), QString::fromUtf8(caption)) << name;
        EXPECT_EQ(Action(name).toolTip(), QString::fromUtf8(caption)) << name;
    }
    EXPECT_EQ(Texts(Control<QMenu>("pmFileList").actions()).join(QLatin1Char(',')),
              QStringLiteral("Dodaj obraz,Usuń obraz,|,W dół,W górę,|,Użyj tego rysunku jako miniaturki"));
    EXPECT_EQ(Control<QMenu>("miRotate").title(), QStringLiteral("Obróć obraz"));
    EXPECT_EQ(Texts(Control<QMenu>("miRotate").actions()).join(QLatin1Char(',')), QStringLiteral("W lewo,W prawo"));
    QComboBox& size = Control<QComboBox>("cbFileSize");
    EXPECT_EQ(size.count(), 3);
    // Joining the three texts checks the values and their order in one comparison.
    EXPECT_EQ(size.itemText(0) + size.itemText(1) + size.itemText(2), QStringLiteral("50100200"));
    EXPECT_FALSE(size.isEditable());
    EXPECT_EQ(size.width(), 80);

    QStringList headers;
    QList<int> widths;
    for (int column = 0; column < lvFiles.columnCount(); ++column) {
        headers.append(lvFiles.headerItem()->text(column));
        widths.append(lvFiles.columnWidth(column));
    }
    EXPECT_EQ(headers.join(QLatin1Char(',')),
              QStringLiteral("#,Nazwa pliku,Rozmiar oczekiwany,Miniaturka,Opłata,Znak wodny,Wynik"));
    // Taken off the list first, because its width depends on the viewport while the others are
    // fixed. Those add up to 30 + 185 + 120 + 70 + 65 + 75 = 545.
    const int result = widths.takeLast();
    EXPECT_EQ(widths, (QList<int>{30, 185, 120, 70, 65, 75}));
    EXPECT_EQ(result, lvFiles.viewport()->width() - 545) << "the result column takes the rest of the list";
    EXPECT_GE(result, 115);
    EXPECT_EQ(lvFiles.selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(lvFiles.editTriggers(), QAbstractItemView::NoEditTriggers);

    // No row is selected, so every command that works on rows is off and only adding is left.
    EXPECT_EQ(Commands(), "-------");
    EXPECT_TRUE(Action("acAdd").isEnabled());
    EXPECT_EQ(Summary(), QStringLiteral("0 0 0 NIE 0.00 PLN"));  // the window started in the C locale
    EXPECT_EQ(FooterState(), "Back+ Next- [&Dalej >] Cancel+");
}

TEST_F(ImageList, AddingThroughTheDialogSelectsTheLastNewRow)
{
    const QStringList files = {Picture("a.bmp"), Picture("b.png"), Picture("c.tga")};
    Add(files);
    EXPECT_EQ(dialogs.PicturesFilter, QString::fromStdString(FileFormatList().BuildOpenFilter()));
    EXPECT_EQ(dialogs.PicturesStartFolder, QDir::homePath());
    EXPECT_EQ(Column(0), (QStringList{"1", "2", "3"}));
    // Rows added through the dialog have the full path as their text, unlike dropped rows, which
    // show the file name alone.
    EXPECT_EQ(Column(1), files);
    EXPECT_EQ(Column(2), (QStringList{"50 kB", "50 kB", "50 kB"}));
    // The first picture is free within 50 kB and the others cost 0,10 each, which makes the 0,20
    // of the summary.
    EXPECT_EQ(Column(4), (QStringList{"0,00 PLN", "0,10 PLN", "0,10 PLN"}));
    EXPECT_EQ(SelectedRows(), QList<int>{2});
    EXPECT_EQ(lvFiles.currentItem(), lvFiles.topLevelItem(2));
    EXPECT_EQ(Preview().size(), QSize(12, 9));
    // Down is off because the selected row is the last. The order of the signs is the one given at
    // Commands.
    EXPECT_EQ(Commands(), "++-++++");
    EXPECT_EQ(Summary(), QStringLiteral("3 3 0 NIE 0,20 PLN"));
    EXPECT_EQ(FooterState(), "Back+ Next+ [&Dalej >] Cancel+");
    // The dialog's folder becomes the current one and where it opens next.
    EXPECT_EQ(QDir::currentPath(), QString::fromStdString(folder.Path().string()));
    Add({files[0]});
    EXPECT_EQ(dialogs.PicturesStartFolder, QString::fromStdString(folder.Path().string()));
    EXPECT_EQ(Column(1).last(), files[0]);  // the same file twice is two rows

    // An empty value stands for a dialog closed without a choice, after which the list must stay
    // as it was.
    dialogs.ChosenPictures.reset();
    Action("acAdd").trigger();
    EXPECT_EQ(lvFiles.topLevelItemCount(), 4);
}

TEST_F(ImageList, AsksAboutMoreThanEightPicturesOnlyAtEight)
{
    Drop(8);
    EXPECT_TRUE(dialogs.Questions.empty());
    dialogs.Answers = {false};
    // With eight rows already there the question comes before the dialog opens, so "No" costs the
    // user no picking of files.
    Add({Picture("x.bmp")});
    ASSERT_EQ(dialogs.Questions.size(), 1u);
    EXPECT_EQ(dialogs.Questions[0].Caption, QStringLiteral("Dodaj"));
    EXPECT_EQ(dialogs.Questions[0].Text,
              QStringLiteral("Licytex nie zezwala na załączanie więcej niż 8 zdjęć. Czy chcesz mimo wszystko dodać?"));
    EXPECT_EQ(lvFiles.topLevelItemCount(), 8);
    EXPECT_TRUE(dialogs.PicturesFilter.isEmpty());  // No: the dialog never opened

    dialogs.Answers = {true};
    Add({Picture("x.bmp")});
    EXPECT_EQ(lvFiles.topLevelItemCount(), 9);
    // The list now has nine rows and the question is not repeated: the warning belongs to reaching
    // eight, not to every picture beyond it.
    Add({Picture("y.bmp")});
    EXPECT_EQ(dialogs.Questions.size(), 2u);
    EXPECT_EQ(lvFiles.topLevelItemCount(), 10);
}

TEST_F(ImageList, DropsOnlyRegisteredPicturesAndKeepsTheSelection)
{
    Drop(2);
    Select({1});
    std::ofstream(folder.File("notes.txt")) << "text";
    std::ofstream(folder.File("photo.gif")) << "GIF89a";  // read, but in no row of the format table
    // A folder whose name ends like a picture's, which shows that the ending alone does not get an
    // entry into the list.
    std::filesystem::create_directory(folder.File("folder.jpg"));
    // The ending in capitals has to be recognised as well.
    const QString jpeg = Picture("Aukcja.JPG");
    window.JvDragDrop1Drop({QString::fromStdString(folder.File("notes.txt")), jpeg,
                            QString::fromStdString(folder.File("folder.jpg")),
                            QString::fromStdString(folder.File("photo.gif")), Picture("z.png")});
    EXPECT_EQ(Column(1), (QStringList{"p1.bmp", "p2.bmp", "Aukcja.JPG", "z.png"}));
    EXPECT_EQ(Column(0), (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(SelectedRows(), QList<int>{1});
    EXPECT_EQ(Commands(), "+++++++");
    // The cell shows only the name, but the row keeps the full path, which is what later work on
    // the file needs.
    EXPECT_EQ(window.ImageRows()[2]->FilePath, jpeg.toStdString());
    EXPECT_TRUE(dialogs.Questions.empty());
}

TEST_F(ImageList, DropsPhotosOfPhonesAndOfTheWebAndShowsThem)
{
    const std::pair<const char*, const char*> photos[] = {
        {"heic/photo.heic", "IMG_0001.HEIC"},
        {"heic/turned.heic", "obrócone.heif"},
        {"webp/lossy.webp", "z sieci.webp"},
        {"avif/photo.avif", "z sieci.avif"},
    };
    QStringList files;
    for (const auto& [fixture, name] : photos) {
        files.append(QString::fromStdString(folder.File(name)));
        // Copied under names with capitals, spaces and Polish letters, so the drop and the preview
        // have to cope with those as well as with the formats.
        std::filesystem::copy_file(test::DataFile(fixture), folder.File(name));
    }
    window.JvDragDrop1Drop(files);
    EXPECT_EQ(Column(1), (QStringList{"IMG_0001.HEIC", "obrócone.heif", "z sieci.webp", "z sieci.avif"}));
    Select({1});
    EXPECT_EQ(Preview().size(), QSize(29, 43));  // turned as libheif turns it
    EXPECT_TRUE(PreviewPlaceholder().isEmpty());
    Select({3});
    EXPECT_EQ(Preview().size(), QSize(43, 29));
    EXPECT_TRUE(dialogs.Errors.isEmpty());
}

TEST_F(ImageList, RemovingRenumbersAndSelectsTheLastRow)
{
    Drop(5);
    // Takes out p2 and p4, two rows that are not neighbours, so removing the first must not shift
    // which row goes second.
    Select({1, 3});
    Action("acRemove").trigger();
    EXPECT_EQ(Column(0), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(Column(1), (QStringList{"p1.bmp", "p3.bmp", "p5.bmp"}));
    EXPECT_EQ(SelectedRows(), QList<int>{2});
    EXPECT_EQ(Summary(), QStringLiteral("3 3 0 NIE 0,20 PLN"));
    EXPECT_EQ(Preview().size(), QSize(12, 9));
    EXPECT_EQ(Commands(), "++-++++");

    Select({0, 1, 2});
    Action("acRemove").trigger();
    EXPECT_EQ(lvFiles.topLevelItemCount(), 0);
    ASSERT_EQ(Preview().size(), QSize(12, 9));
    // With no rows left the view shows an opaque black picture, still 12x9 like those removed, and
    // not the last photo.
    EXPECT_EQ(Preview().pixel(5, 5), 0xFF000000);
    EXPECT_EQ(Commands(), "-------");
    EXPECT_EQ(Summary(), QStringLiteral("0 0 0 NIE 0,00 PLN"));
    EXPECT_EQ(FooterState(), "Back+ Next- [&Dalej >] Cancel+");
}

TEST_F(ImageList, MovedRowKeepsItsChoicesAndFeesFollowThePlaces)
{
    Drop(3);
    Select({0});
    // The first row loses its free place by going to 200 kB: 0,20 for it and 0,10 for each of the
    // other two make 0,40.
    PickSize(QStringLiteral("200"));
    EXPECT_EQ(Summary(), QStringLiteral("3 2 1 NIE 0,40 PLN"));
    Select({1});
    Action("acMiniaturka").trigger();
    Action("actWatermark").trigger();
    Select({1, 2});
    Action("acUp").trigger();  // only the first selected row moves
    EXPECT_EQ(Column(1), (QStringList{"p2.bmp", "p1.bmp", "p3.bmp"}));
    EXPECT_EQ(Column(0), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(Column(2), (QStringList{"50 kB", "200 kB", "50 kB"}));
    EXPECT_EQ(Column(3), (QStringList{"X", "", ""}));
    EXPECT_EQ(Column(5), (QStringList{"X", "", ""}));
    // The moved row is now first and within 50 kB, so it pays only 0,15 for the thumbnail. The row
    // it passed pays 0,20 and the last 0,10, together 0,45. The watermark adds nothing.
    EXPECT_EQ(Column(4), (QStringList{"0,15 PLN", "0,20 PLN", "0,10 PLN"}));
    EXPECT_EQ(SelectedRows(), (QList<int>{0, 2}));
    EXPECT_EQ(Summary(), QStringLiteral("3 2 1 TAK 0,45 PLN"));
    // Rows 0 and 2 are selected. Up is off and Down is on although the last row is selected too,
    // so the first selected row decides both.
    EXPECT_EQ(Commands(), "+-+++++");  // the first row cannot go up

    Select({1});
    Action("acDown").trigger();
    EXPECT_EQ(Column(1), (QStringList{"p2.bmp", "p3.bmp", "p1.bmp"}));
    EXPECT_EQ(Column(0), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(window.ImageRows()[2]->TargetSize, 200000);
    EXPECT_EQ(Commands(), "++-++++");  // the last row cannot go down
}

TEST_F(ImageList, FirstRowIsFreeOnlyWithin50kB)
{
    Drop(2);
    Select({0});
    PickSize(QStringLiteral("200"));
    EXPECT_EQ(Summary(), QStringLiteral("2 1 1 NIE 0,30 PLN"));
    EXPECT_EQ(Column(4), (QStringList{"0,20 PLN", "0,10 PLN"}));
    Select({1});
    // Swaps the two rows. The 50 kB picture comes first and becomes free, and the 200 kB one costs
    // 0,20 in either place, so the sum falls from 0,30 to 0,20.
    Action("acUp").trigger();
    EXPECT_EQ(Summary(), QStringLiteral("2 1 1 NIE 0,20 PLN"));
    EXPECT_EQ(Column(4), (QStringList{"0,00 PLN", "0,20 PLN"}));

    Select({0});
    Action("acMiniaturka").trigger();
    EXPECT_EQ(Column(4), (QStringList{"0,15 PLN", "0,20 PLN"}));
    EXPECT_EQ(Summary(), QStringLiteral("2 1 1 TAK 0,35 PLN"));
    // The same command on the marked row takes the mark off again, and its 0,15 with it.
    Action("acMiniaturka").trigger();
    EXPECT_EQ(Column(3), (QStringList{"", ""}));
    EXPECT_EQ(Summary(), QStringLiteral("2 1 1 NIE 0,20 PLN"));
}

TEST_F(ImageList, ThumbnailMarkMovesAndClears)
{
    Drop(3);
    Select({0});
    Action("acMiniaturka").trigger();
    // Only one picture can be the thumbnail, so marking this row clears the mark of the first one.
    // This row then costs 0,10 + 0,15 = 0,25.
    Select({1});
    Action("acMiniaturka").trigger();
    EXPECT_EQ(Column(3), (QStringList{"", "X", ""}));
    // The row that lost the mark shows its fee without it.
    EXPECT_EQ(Column(4), (QStringList{"0,00 PLN", "0,25 PLN", "0,10 PLN"}));
    Action("acMiniaturka").trigger();
    EXPECT_EQ(Column(3), (QStringList{"", "", ""}));
    EXPECT_EQ(Summary(), QStringLiteral("3 3 0 NIE 0,20 PLN"));
}

TEST_F(ImageList, SizeChoiceAndWatermarkApplyToEverySelectedRow)
{
    Drop(3);
    Select({1});
    Action("actWatermark").trigger();
    Select({0, 2});
    PickSize(QStringLiteral("200"));
    EXPECT_EQ(Column(2), (QStringList{"200 kB", "50 kB", "200 kB"}));
    // A kilobyte counts as 1000 bytes here, so the choice of 200 is stored as 200000.
    EXPECT_EQ(window.ImageRows()[0]->TargetSize, 200000);
    EXPECT_EQ(window.ImageRows()[2]->TargetSize, 200000);
    EXPECT_EQ(Control<QComboBox>("cbFileSize").currentText(), QStringLiteral("200"));
    Select({1});
    // The box follows the selection and shows the size of the row now selected, not the last size
    // picked.
    EXPECT_EQ(Control<QComboBox>("cbFileSize").currentText(), QStringLiteral("50"));

    Select({0, 1});
    Action("actWatermark").trigger();  // each row flips on its own
    EXPECT_EQ(Column(5), (QStringList{"X", "", ""}));
    EXPECT_TRUE(window.ImageRows()[0]->Watermark);
    EXPECT_FALSE(window.ImageRows()[1]->Watermark);
}

TEST_F(ImageList, MoneyFollowsTheRegionalDecimalSeparator)
{
    // Replaces the Polish default set by the fixture before any fee is written, so the drop
    // formats its amounts with a point. One free picture and seven at 0.10 make 0.70.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Drop(8);
    EXPECT_EQ(Summary(), QStringLiteral("8 8 0 NIE 0.70 PLN"));
    EXPECT_EQ(Cell(1, 4), QStringLiteral("0.10 PLN"));
}

TEST_F(ImageList, PreviewShowsTheCaptionedPictureOrWhyARowCannotBeRead)
{
    const QString wide = Picture("wide.bmp", 120, 90);
    const QString gone = Picture("gone.bmp", 30, 20);
    const QString broken = QString::fromStdString(folder.File("broken.png"));
    std::ofstream(broken.toStdString()) << "not a picture";
    window.JvDragDrop1Drop({wide, gone, broken});
    Select({0});
    TBitmap32 expected = test::Opaque(test::PatternBitmap(120, 90));
    // The preview carries a caption made from the picture's dimensions and the file's size on
    // disk, so the expected image is drawn with the same function and values.
    DrawPreviewCaption(expected, {120, 90}, std::filesystem::file_size(wide.toStdString()));
    EXPECT_EQ(Preview(), OpaqueImage(expected));
    EXPECT_TRUE(PreviewPlaceholder().isEmpty());

    // Neither row shows the picture of the row before it.
    std::filesystem::remove(gone.toStdString());
    Select({1});
    EXPECT_EQ(PreviewPlaceholder(), "Cannot open file " + gone + ": nie ma takiego pliku ani folderu");
    EXPECT_TRUE(Preview().isNull());
    Select({2});
    EXPECT_FALSE(PreviewPlaceholder().isEmpty());
    EXPECT_TRUE(Preview().isNull());
    // Going back to a good row must bring its picture again after two failures, with no message
    // box on the way.
    Select({0});
    EXPECT_EQ(Preview(), OpaqueImage(expected));
    EXPECT_TRUE(dialogs.Errors.isEmpty());
}

TEST_F(ImageList, MovingThroughTheListShowsTheRowItStopsAt)
{
    QStringList files;
    // Each picture has its own width, from 40 to 45, so the size of the preview tells which row it
    // came from. A late preview of an earlier row would show a smaller width.
    for (int i = 0; i < 6; ++i)
        files.append(Picture("p" + std::to_string(i) + ".bmp", 40 + i, 30));
    window.JvDragDrop1Drop(files);
    for (int i = 0; i < 6; ++i)
        Select({i});  // no waiting between the moves, as with a key held down
    EXPECT_EQ(Preview().size(), QSize(45, 30));
}

TEST_F(ImageList, NameCellsShowTheFileNameAndTheRowsTooltipThePath)
{
    // Long enough to be shortened in the column. Cutting in the middle keeps both the start of the
    // name and its ending readable, and the tooltip has the whole path.
    const QString path = Picture("a very long name of a photo from the auction.bmp");
    Add({path});
    EXPECT_EQ(lvFiles.textElideMode(), Qt::ElideMiddle);
    for (int column = 0; column < lvFiles.columnCount(); ++column)
        EXPECT_EQ(lvFiles.topLevelItem(0)->toolTip(column), path);
    window.JvDragDrop1Drop({path});
    EXPECT_EQ(lvFiles.topLevelItem(1)->toolTip(1), path);
}

TEST_F(ImageList, RotationRewritesTheFileAndShowsTheTurnedPicture)
{
    // Sides of different length show a quarter turn in the dimensions, and the pattern shows which
    // way it went.
    const TBitmap32 picture = test::Opaque(test::PatternBitmap(1200, 900));
    const std::string path = folder.File("photo.bmp");
    test::WritePicture(picture, path);
    window.JvDragDrop1Drop({QString::fromStdString(path)});
    Select({0});
    Action("actRight").trigger();
    TBitmap32 turned;
    FileFormatList().LoadRaster(path, turned);
    ASSERT_EQ(turned.Width(), 900);
    // After a turn to the right the old bottom left corner, at (0, 899), is the new top left one.
    EXPECT_EQ(turned.Pixel(0, 0), picture.Pixel(0, 899));
    EXPECT_EQ(Preview().size(), QSize(900, 1200));

    Action("actLeft").trigger();
    FileFormatList().LoadRaster(path, turned);
    // Turning back gives exactly the same pixels, because both rewrites of the BMP file are
    // lossless.
    EXPECT_TRUE(test::SamePixels(turned, picture));
    EXPECT_EQ(Preview().size(), QSize(1200, 900));
    EXPECT_TRUE(dialogs.Errors.isEmpty());
}

// A phone photo stored on its side (32 × 48, shown 48 × 32) is previewed upright and turned from there.
TEST_F(ImageList, APhotoStoredOnItsSideIsPreviewedAndTurnedUpright)
{
    const std::string path = folder.File("phone.jpg");
    // Copied byte for byte, since the orientation is stored in the file beside the pixels.
    // Decoding and writing the picture anew would not keep the file as the phone stores it.
    WriteFileReplacing(path, ReadWholeFile(test::DataFile("orientation/orientation-6.jpg")));
    window.JvDragDrop1Drop({QString::fromStdString(path)});
    Select({0});
    EXPECT_EQ(Preview().size(), QSize(48, 32));
    // The turn starts from the upright 48x32 that was shown, so the sides change places. Turning
    // left afterwards restores the first view.
    Action("actRight").trigger();
    EXPECT_EQ(Preview().size(), QSize(32, 48));
    Action("actLeft").trigger();
    EXPECT_EQ(Preview().size(), QSize(48, 32));
    EXPECT_TRUE(dialogs.Errors.isEmpty());
}

TEST_F(ImageList, RotationOfAFormatWithoutAWriterReportsAndLeavesTheFile)
{
    const std::string path = folder.File("drawing.eps");
    // The contents are never meant to be decoded. Their only use is to show byte for byte that the
    // refused rotation did not rewrite the file.
    const TByteStream content = {0xC5, 0xD0, 0xD3, 0xC6, 1, 2, 3};
    WriteFileReplacing(path, content);
    window.JvDragDrop1Drop({QString::fromStdString(path)});
    Select({0});
    Action("actLeft").trigger();
    ASSERT_EQ(dialogs.Errors.size(), 1);
    EXPECT_EQ(dialogs.Errors[0], QStringLiteral("Nie można obrócić obrazu drawing.eps: program nie zapisuje plików "
                                                "typu EPS. Plik pozostał bez zmian."));
    EXPECT_EQ(ReadWholeFile(path), content);
}

}  // namespace
}  // namespace licytex
