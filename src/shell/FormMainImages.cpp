// The image page: the list of pictures with its commands, the fees and the preview.
#include "shell/FormMain.h"

#include "engine/formats/FileFormatList.h"
#include "imagelist/Fees.h"
#include "shell/ConfigurationPage.h"
#include "shell/ImageListItem.h"
#include "shell/PreviewLoader.h"
#include "shell/ResultCell.h"
#include "shell/ResultStore.h"
#include "ui_FormMain.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QScopedValueRollback>

namespace licytex {

namespace {

// These positions must agree with the order of kColumns in ImagePage.cpp, which sets widths and
// alignments by the same index. The result column comes last in both.
constexpr int kNumberColumn = 0;
constexpr int kNameColumn = 1;
constexpr int kSizeColumn = 2;
constexpr int kThumbnailColumn = 3;
constexpr int kFeeColumn = 4;
constexpr int kWatermarkColumn = 5;
constexpr int kResultColumn = 6;

// The division drops any remainder. A target of 50 * kBytesPerKilobyte gives "50", the same text
// as an entry of the size box, so UpdateSelection can find it there.
QString SizeText(std::int32_t targetSize) { return QString::number(targetSize / kBytesPerKilobyte); }

QString MarkText(bool marked) { return marked ? QStringLiteral("X") : QString(); }

// The decimal separator comes from the application's default locale, so the same amount can read
// with a comma or a point.
QString Money(double amount)
{
    return QString::fromStdString(FormatMoney(amount, QLocale().decimalPoint().toStdString()));
}

// Built at the first call and kept until the program ends, so callers may hold the reference.
const QString& OpenPicturesFilter()
{
    static const QString filter = QString::fromStdString(FileFormatList().BuildOpenFilter());
    return filter;
}

// The wait cursor for as long as it lives.
class TWaitCursor {
public:
    // Qt keeps override cursors on a stack, so each push needs its own pop. The destructor pops
    // even when an exception leaves the scope.
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    // A copy would restore the cursor twice for a single override.
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

}  // namespace

void TfrmMain::ConnectImageListHandlers()
{
    // Comes first because the connections below use the size box and the context menu created
    // here.
    imagePage_ = BuildImagePageControls(*ui_);
    connect(ui_->acAdd, &QAction::triggered, this, &TfrmMain::acAddExecute);
    connect(ui_->acRemove, &QAction::triggered, this, &TfrmMain::acRemoveExecute);
    connect(ui_->acUp, &QAction::triggered, this, &TfrmMain::acUpExecute);
    connect(ui_->acDown, &QAction::triggered, this, &TfrmMain::acDownExecute);
    connect(ui_->acMiniaturka, &QAction::triggered, this, &TfrmMain::acMiniaturkaExecute);
    connect(ui_->actWatermark, &QAction::triggered, this, &TfrmMain::actWatermarkExecute);
    connect(ui_->actLeft, &QAction::triggered, this, &TfrmMain::actLeftExecute);
    connect(ui_->actRight, &QAction::triggered, this, &TfrmMain::actRightExecute);
    // The activated signal reports only the user's own choice. UpdateSelection can therefore set
    // the box to the selected row's size without this handler writing that size to the other
    // selected rows.
    connect(imagePage_.cbFileSize, &QComboBox::activated, this, &TfrmMain::cbFileSizeItemClick);
    connect(ui_->lvFiles, &TFileListView::FilesDropped, this, &TfrmMain::JvDragDrop1Drop);
    connect(ui_->lvFiles, &QTreeWidget::itemSelectionChanged, this, &TfrmMain::lvFilesSelectItem);
    // The position arrives in the viewport's coordinates, not the list widget's, so the viewport
    // has to map it.
    connect(ui_->lvFiles, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        imagePage_.pmFileList->popup(ui_->lvFiles->viewport()->mapToGlobal(position));
    });
}

// The pointers lead into the list's own items and are dead once a row is removed. BatchRows copies
// what has to live longer.
std::vector<const TImageRow*> TfrmMain::ImageRows() const
{
    std::vector<const TImageRow*> rows;
    for (int i = 0; i < ui_->lvFiles->topLevelItemCount(); ++i)
        rows.push_back(&Row(i)->Row);
    return rows;
}

// The unchecked cast relies on rows being added through AppendRow, which creates TImageListItem
// objects. An index outside the list gives null.
TImageListItem* TfrmMain::Row(int index) const
{
    return static_cast<TImageListItem*>(ui_->lvFiles->topLevelItem(index));
}

// With several rows selected this is the topmost one, not the last one clicked. Moving, rotating,
// the thumbnail mark and the preview work on that row alone. Null when nothing is selected.
TImageListItem* TfrmMain::SelectedRow() const
{
    for (int i = 0; i < ui_->lvFiles->topLevelItemCount(); ++i)
        if (Row(i)->isSelected())
            return Row(i);
    return nullptr;
}

TImageListItem* TfrmMain::AppendRow(const QString& path, bool showFullPath)
{
    auto* item = new TImageListItem;
    item->Row.SetPath(path.toStdString());
    // The item is not in the list yet, hence the + 1: with three rows present the new one gets
    // number 4.
    item->setText(kNumberColumn, QString::number(ui_->lvFiles->topLevelItemCount() + 1));
    item->setText(kNameColumn, showFullPath ? path : QString::fromStdString(item->Row.FileName));
    for (int column = 0; column < ui_->lvFiles->columnCount(); ++column)
        item->setToolTip(column, path);
    item->setText(kSizeColumn, SizeText(item->Row.TargetSize) + QStringLiteral(" kB"));
    // A starting text only; both callers run UpdateSummary afterwards, which writes the calculated
    // fee over it.
    item->setText(kFeeColumn, QStringLiteral("0,10 PLN"));
    AlignCells(*item);
    // From here on the list owns the item and deletes it with itself.
    ui_->lvFiles->addTopLevelItem(item);
    return item;
}

void TfrmMain::acAddExecute()
{
    if (ui_->lvFiles->topLevelItemCount() == kListingPictureLimit &&
        !dialogs_.AskYesNo(this, QStringLiteral("Dodaj"),
                           QStringLiteral("Licytex nie zezwala na załączanie więcej niż %1 zdjęć. Czy chcesz mimo "
                                          "wszystko dodać?")
                               .arg(kListingPictureLimit)))
        return;
    const std::optional<QStringList> files = dialogs_.ChooseOpenPictures(this, OpenPicturesFilter(), addImagesFolder_);
    if (!files || files->isEmpty())
        return;
    // As the desktop's open dialogs do, the chosen folder becomes the current one and the next start.
    addImagesFolder_ = QFileInfo(files->first()).absolutePath();
    QDir::setCurrent(addImagesFolder_);
    {
        // While the flag is set, lvFilesSelectItem ignores the signals that clearing and setting
        // the selection cause, so preview and results are refreshed once, after the block.
        const QScopedValueRollback adding(rowsChanging_, true);
        TImageListItem* last = nullptr;
        for (const QString& file : *files)
            last = AppendRow(file, true);
        ui_->lvFiles->clearSelection();
        ui_->lvFiles->setFocus();
        // The pointer is set, because an empty choice has already returned. The last file added
        // becomes the selected row.
        ui_->lvFiles->setCurrentItem(last);
        ui_->lvFiles->scrollToItem(last);
    }
    UpdateSelection();
    UpdateSummary();
}

void TfrmMain::JvDragDrop1Drop(const QStringList& files)
{
    bool added = false;
    for (const QString& file : files) {
        // Folders and files of other formats are passed over without a message; the rest of the
        // same drop is still added.
        if (QFileInfo(file).isDir() || !FileFormatList().IsOffered(file.toStdString()))
            continue;
        AppendRow(file, false);
        added = true;
    }
    // The selection stays where it was, but a row that used to be last can now move down, and Next
    // may have become available.
    if (added)
        UpdateSelection();
    UpdateSummary();
}

void TfrmMain::acRemoveExecute()
{
    {
        const QScopedValueRollback removing(rowsChanging_, true);
        // An item takes itself out of the list when deleted. selectedItems returns a separate list
        // of pointers, so deleting does not disturb the loop.
        qDeleteAll(ui_->lvFiles->selectedItems());
    }
    UpdateSelection();
    if (!ui_->img->Image().isNull()) {
        // Black of the same size replaces the picture, so that a removed row's image does not stay
        // on show.
        QImage black(ui_->img->Image().size(), QImage::Format_RGB32);
        black.fill(Qt::black);
        ui_->img->SetImage(black);
    }
    // The preview is black now, so the remembered file no longer holds. With the same file listed
    // twice, removing one row and selecting the other would otherwise count as unchanged and stay
    // black.
    previewed_ = {};
    for (int i = 0; i < ui_->lvFiles->topLevelItemCount(); ++i)
        Row(i)->setText(kNumberColumn, QString::number(i + 1));
    UpdateSummary();
    ui_->lvFiles->setFocus();
    // The guard is released by now, so a change of selection here runs UpdateSelection and loads
    // that row's preview. An empty list keeps the black picture.
    if (const int count = ui_->lvFiles->topLevelItemCount())
        ui_->lvFiles->setCurrentItem(Row(count - 1));
}

void TfrmMain::acUpExecute() { MoveSelectedRow(-1); }

void TfrmMain::acDownExecute() { MoveSelectedRow(+1); }

void TfrmMain::MoveSelectedRow(int offset)
{
    TImageListItem* moving = SelectedRow();
    if (!moving)
        return;
    QTreeWidget& list = *ui_->lvFiles;
    const int from = list.indexOfTopLevelItem(moving);
    const int to = from + offset;
    // The first row cannot go up nor the last one down; nothing has been touched yet.
    if (to < 0 || to >= list.topLevelItemCount())
        return;
    {
        const QScopedValueRollback moving_(rowsChanging_, true);
        list.setUpdatesEnabled(false);
        // The item belongs to this method until it is inserted again. Moving index 2 up: the
        // neighbour stays at min(2, 1) = 1 and gets number 3, the moved row gets 2. Moving index 1
        // down: the neighbour slides from 2 to min(1, 2) = 1 and gets number 2, the moved row gets
        // 3.
        list.takeTopLevelItem(from);
        // The neighbour takes the moving row's place.
        Row(std::min(from, to))->setText(kNumberColumn, QString::number(from + 1));
        list.insertTopLevelItem(to, moving);
        moving->setText(kNumberColumn, QString::number(to + 1));
        // Taking the item out lost its selection. NoUpdate below then moves only the current item
        // and leaves the selection as set here.
        moving->setSelected(true);
        list.setCurrentItem(moving, 0, QItemSelectionModel::NoUpdate);
        list.scrollToItem(moving);
        list.setUpdatesEnabled(true);
    }
    UpdateSelection();
    UpdateSummary();
}

void TfrmMain::cbFileSizeItemClick(int index)
{
    const QString kilobytes = imagePage_.cbFileSize->itemText(index);
    const QList<QTreeWidgetItem*> selected = ui_->lvFiles->selectedItems();
    if (selected.isEmpty())
        return;
    // Unlike the commands for one row, the size goes to the whole selection. "100" is stored as
    // 100 * kBytesPerKilobyte, which SizeText turns back into "100".
    for (QTreeWidgetItem* item : selected) {
        static_cast<TImageListItem*>(item)->Row.TargetSize = kilobytes.toInt() * kBytesPerKilobyte;
        item->setText(kSizeColumn, kilobytes + QStringLiteral(" kB"));
    }
    UpdateSummary();
    RefreshResults();
}

void TfrmMain::acMiniaturkaExecute()
{
    TImageListItem* selected = SelectedRow();
    if (!selected)
        return;
    // At most one row carries the thumbnail mark: the others lose it first, then the selected one
    // flips, so repeating the command on the marked row leaves none. The results need no refresh,
    // as BatchRows does not pass the mark on.
    for (int i = 0; i < ui_->lvFiles->topLevelItemCount(); ++i) {
        if (Row(i) == selected)
            continue;
        Row(i)->Row.Thumbnail = false;
        Row(i)->setText(kThumbnailColumn, QString());
    }
    selected->Row.Thumbnail = !selected->Row.Thumbnail;
    selected->setText(kThumbnailColumn, MarkText(selected->Row.Thumbnail));
    UpdateSummary();
}

void TfrmMain::actWatermarkExecute()
{
    // Each selected row flips on its own, so a mixed selection stays mixed.
    for (QTreeWidgetItem* item : ui_->lvFiles->selectedItems()) {
        TImageRow& row = static_cast<TImageListItem*>(item)->Row;
        row.Watermark = !row.Watermark;
        item->setText(kWatermarkColumn, MarkText(row.Watermark));
    }
    RefreshResults();
}

void TfrmMain::actLeftExecute() { RotateSelectedPicture(TQuarterTurn::Left); }

void TfrmMain::actRightExecute() { RotateSelectedPicture(TQuarterTurn::Right); }

void TfrmMain::RotateSelectedPicture(TQuarterTurn turn)
{
    const TImageListItem* selected = SelectedRow();
    if (!selected)
        return;
    try {
        // Leaving the try block restores the cursor before the handler opens its message.
        const TWaitCursor busy;
        RotatePicture(selected->Row, turn);
    } catch (const std::exception& error) {
        dialogs_.ShowError(this, QString::fromStdString(error.what()));
        return;
    }
    // The path is the same after a rotation; forgetting the file makes UpdateSelection decode it
    // again whatever its size and time say.
    previewed_ = {};
    UpdateSelection();
}

void TfrmMain::lvFilesSelectItem()
{
    if (!rowsChanging_)
        UpdateSelection();
}

void TfrmMain::UpdateSelection()
{
    TImageListItem* selected = SelectedRow();
    // -1 stands for no selection. With three rows, index 0 allows only Down, index 2 only Up and
    // index 1 both.
    const int index = selected ? ui_->lvFiles->indexOfTopLevelItem(selected) : -1;
    const int count = ui_->lvFiles->topLevelItemCount();
    for (QAction* action : {ui_->acMiniaturka, ui_->acRemove, ui_->actWatermark, imagePage_.miRotate->menuAction()})
        action->setEnabled(selected);
    imagePage_.cbFileSize->setEnabled(selected);
    ui_->acUp->setEnabled(selected && index > 0);
    ui_->acDown->setEnabled(selected && index < count - 1);
    RefreshPreview();
    RefreshResults();
    // A size that the box does not offer leaves its choice as it was, since the box is not
    // editable.
    if (selected)
        imagePage_.cbFileSize->setCurrentText(SizeText(selected->Row.TargetSize));
    // The page stays the same; the call lets Next follow the number of rows.
    PageControl1ActiveTabChange(ui_->PageControl1->currentIndex());
}

void TfrmMain::RefreshPreview()
{
    const TImageListItem* selected = SelectedRow();
    if (!selected)
        return;
    const QString path = QString::fromStdString(selected->Row.FilePath);
    const QFileInfo file(path);
    // Size and time reveal a file changed on disk under the same path. A missing file has size -1
    // and compares equal while it stays missing, so it is not requested again and again.
    const TPreviewedFile wanted{path, file.exists() ? file.size() : -1, file.lastModified()};
    if (wanted == previewed_)
        return;
    // Noted at the request, not at the arrival, so that further calls during decoding do not ask
    // for the same file twice.
    previewed_ = wanted;
    ui_->img->setCursor(Qt::BusyCursor);
    previewLoader_->Request(path, ViewPixels(*ui_->img), ScreenPixels(*ui_->img));
}

void TfrmMain::PreviewLoaded(const QString& path, const TShownPicture& picture)
{
    // The busy cursor stays while the loader still has a later request to finish.
    if (!previewLoader_->Busy())
        ui_->img->unsetCursor();
    const TImageListItem* selected = SelectedRow();
    // A row that cannot be read shows why, never the picture of the row before it.
    if (selected && QString::fromStdString(selected->Row.FilePath) == path)
        ui_->img->Show(picture);
}

bool TfrmMain::IsPreviewLoading() const { return previewLoader_->Busy(); }

void TfrmMain::UpdateSummary()
{
    const TFeeSummary summary = SummarizeFees(ImageRows());
    imagePage_.lblIlosc->setText(QString::number(summary.Pictures));
    imagePage_.lbl50->setText(QString::number(summary.UpTo50kB));
    imagePage_.lbl200->setText(QString::number(summary.Larger));
    imagePage_.lblMiniaturka->setText(summary.HasThumbnail ? QStringLiteral("TAK") : QStringLiteral("NIE"));
    imagePage_.lblOplaty->setText(Money(summary.Total));
    // Every change that can move a fee comes through here; refreshing every row's cell keeps
    // rows that lost the thumbnail or the first place from showing their earlier fee.
    for (int i = 0; i < ui_->lvFiles->topLevelItemCount(); ++i)
        UpdateRowFee(Row(i));
}

void TfrmMain::UpdateRowFee(QTreeWidgetItem* row)
{
    // The fee depends on the place in the list as well as on the row's choices, so moving a row
    // can change two fees.
    const bool first = ui_->lvFiles->indexOfTopLevelItem(row) == 0;
    row->setText(kFeeColumn, Money(RowFee(static_cast<TImageListItem*>(row)->Row, first)));
}

// Every change that can change a row's file comes through here: its size or mark, a rotation, the rows
// moving (the selected row's result goes first), the options, the window coming back into use.
void TfrmMain::RefreshResults()
{
    // Settings and date are read once, so all rows are worked out for the same options and the
    // same day.
    const TBatchSettings settings = configurationPage_->BatchSettings();
    const std::string date = TodayAsIsoDate();
    const TImageListItem* selected = SelectedRow();
    const std::vector<TBatchRow> rows = BatchRows();
    std::vector<TResultRequest> requests;
    // Stays empty without a selection, and then no row is put first.
    std::optional<TResultKey> first;
    for (int i = 0; i < int(rows.size()); ++i) {
        TImageListItem& item = *Row(i);
        const TBatchRow& row = rows[i];
        requests.push_back({ResultKeyOf(row, settings), settings, i + 1, date});
        if (&item == selected)
            first = requests.back().Key;
        // The cell shows what the store has at this moment; the requests go out together after the
        // loop, including those already answered.
        const TResultCell cell = ResultCell(results_->Find(requests.back().Key), row.TargetSize);
        item.setText(kResultColumn, cell.Text);
        const QString path = QString::fromStdString(row.FilePath);
        item.setToolTip(kResultColumn, cell.Note.isEmpty() ? path : path + QLatin1Char('\n') + cell.Note);
    }
    results_->Want(requests, first);
}

}  // namespace licytex
