#pragma once

class QComboBox;
class QLabel;
class QMenu;
class QTreeWidgetItem;

namespace Ui {
class TfrmMain;
}

namespace licytex {

// The image page's controls that its layout file cannot hold: the command and summary
// toolbars above the list, the rotate submenu and the list's context menu.
struct TImagePageControls {
    QComboBox* cbFileSize = nullptr;
    QMenu* miRotate = nullptr;
    QMenu* pmFileList = nullptr;
    QLabel* lblIlosc = nullptr;
    QLabel* lbl50 = nullptr;
    QLabel* lbl200 = nullptr;
    QLabel* lblMiniaturka = nullptr;
    QLabel* lblOplaty = nullptr;
};

// Builds them onto the page and gives the list its columns' widths and alignments.
TImagePageControls BuildImagePageControls(Ui::TfrmMain& ui);

// Aligns a new row's cells as their columns are.
void AlignCells(QTreeWidgetItem& row);

}  // namespace licytex
