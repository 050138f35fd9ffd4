#include "shell/PicturePreviewDialog.h"

#include "engine/core/ImageError.h"
#include "engine/formats/FileFormatList.h"
#include "engine/formats/Jpeg.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>
#include <QLocale>
#include <QPixmap>
#include <QVBoxLayout>

#include <new>

namespace licytex {

namespace {

constexpr QSize kPreviewBox(200, 200);
// The program's own decoders read the whole file at once; larger files would stall browsing.
constexpr qint64 kLargestOwnDecodedFile = 20 * 1024 * 1024;

struct TPreview {
    QImage Picture;  // null when the file cannot be shown
    QSize PixelSize;
};

QSize SizeInPreviewBox(const QSize& pixelSize)
{
    if (pixelSize.width() <= kPreviewBox.width() && pixelSize.height() <= kPreviewBox.height())
        return pixelSize;
    return pixelSize.scaled(kPreviewBox, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

QImage ShrunkToPreviewBox(const QImage& image)
{
    const QSize size = SizeInPreviewBox(image.size());
    return size == image.size() ? image : image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Decodes straight to the preview size.
TPreview ReadWithQt(QImageReader& reader)
{
    // Of the formats Qt reads without extra plugins, only JPEG states an orientation, and JPEG files never come here.
    reader.setAutoTransform(false);
    const QSize pixelSize = reader.size();
    if (pixelSize.isValid())
        reader.setScaledSize(SizeInPreviewBox(pixelSize));
    const QImage picture = reader.read();
    return {ShrunkToPreviewBox(picture), pixelSize.isValid() ? pixelSize : picture.size()};
}

bool IsJpeg(const std::string& name)
{
    const TFormatClass* format = FileFormatList().FindFormatClass(name);
    return format && ReadsJpeg(*format);
}

// The formats Qt cannot read (TGA, PCX, SGI...) go through the program's own decoders, and so do JPEG files, to be
// shown as the program takes them: upright by their Exif orientation. A JPEG decodes reduced, whatever its size.
TPreview ReadWithOwnDecoder(const QString& path)
{
    const std::string name = QFile::encodeName(path).toStdString();
    if (!IsJpeg(name) && QFileInfo(path).size() > kLargestOwnDecodedFile)
        return {};
    TBitmap32 raster;
    TSize fullSize{};
    try {
        fullSize = FileFormatList().LoadDisplayRaster(name, {kPreviewBox.width(), kPreviewBox.height()}, raster);
    } catch (const EImageError&) {
        return {};
    } catch (const std::bad_alloc&) {
        return {};
    }
    // TColor32 is 0xAARRGGBB in native byte order, as Format_ARGB32.
    const QImage borrowed(reinterpret_cast<const uchar*>(raster.Bits()), raster.Width(), raster.Height(),
                          raster.Width() * qsizetype(sizeof(TColor32)), QImage::Format_ARGB32);
    // copy(): the result must not point into the raster, which dies here.
    return {ShrunkToPreviewBox(borrowed).copy(), QSize(fullSize.Width, fullSize.Height)};
}

TPreview ReadPreview(const QString& path)
{
    if (IsJpeg(QFile::encodeName(path).toStdString()))
        return ReadWithOwnDecoder(path);
    // The extension decides, as for the program's own decoders: Qt's guess from the content takes
    // a TGA file for an icon.
    QImageReader reader(path, QFileInfo(path).suffix().toLower().toLatin1());
    reader.setAutoDetectImageFormat(false);
    return reader.canRead() ? ReadWithQt(reader) : ReadWithOwnDecoder(path);
}

// Whole kilobytes rounded up, as file managers show them: "195 kB".
QString FileSizeText(qint64 bytes)
{
    constexpr qint64 kKilobyte = 1024;
    return QStringLiteral("%1 kB").arg(QLocale(QLocale::Polish).toString((bytes + kKilobyte - 1) / kKilobyte));
}

QString StartFolder(const QString& requested)
{
    return !requested.isEmpty() && QDir(requested).exists() ? requested : QDir::homePath();
}

}  // namespace

TPicturePreviewDialog::TPicturePreviewDialog(QWidget* parent, const QString& nameFilters, const QString& startFolder)
    : QFileDialog(parent, QStringLiteral("Otwórz"))
{
    // Qt's own dialog, not the desktop's: only its layout can take the preview pane.
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(QFileDialog::ExistingFiles);
    setSizeGripEnabled(true);
    setNameFilter(nameFilters);
    selectNameFilter(this->nameFilters().value(0));
    setDirectory(StartFolder(startFolder));
    AddPreviewPane();
    connect(this, &QFileDialog::currentChanged, this, &TPicturePreviewDialog::ShowPreview);
}

void TPicturePreviewDialog::AddPreviewPane()
{
    auto* pane = new QWidget(this);
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 0, 0, 0);

    picture_ = new QLabel(pane);
    picture_->setObjectName(QStringLiteral("previewPicture"));
    picture_->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    picture_->setAlignment(Qt::AlignCenter);
    picture_->setBackgroundRole(QPalette::Base);
    picture_->setAutoFillBackground(true);
    const int frame = picture_->frameWidth();
    picture_->setFixedSize(kPreviewBox.grownBy(QMargins(frame, frame, frame, frame)));
    column->addWidget(picture_);

    details_ = new QLabel(pane);
    details_->setObjectName(QStringLiteral("previewDetails"));
    details_->setAlignment(Qt::AlignCenter);
    column->addWidget(details_);
    column->addStretch();

    // Qt's own dialog lays itself out in a grid; the pane takes a new column spanning all its rows.
    auto* grid = qobject_cast<QGridLayout*>(layout());
    if (!grid)
        return;
    grid->addWidget(pane, 0, grid->columnCount(), grid->rowCount(), 1);
    // Qt sized the dialog for its own controls; the pane widens it instead of squeezing the file list.
    resize(width() + grid->horizontalSpacing() + pane->sizeHint().width(), height());
}

void TPicturePreviewDialog::ShowPreview(const QString& path)
{
    picture_->clear();
    details_->clear();
    const QFileInfo file(path);
    if (!file.isFile())
        return;
    const TPreview preview = ReadPreview(path);
    if (preview.Picture.isNull()) {
        picture_->setText(QStringLiteral("Brak podglądu"));
        return;
    }
    picture_->setPixmap(QPixmap::fromImage(preview.Picture));
    details_->setText(QStringLiteral("%1x%2, %3")
                          .arg(preview.PixelSize.width())
                          .arg(preview.PixelSize.height())
                          .arg(FileSizeText(file.size())));
}

}  // namespace licytex
