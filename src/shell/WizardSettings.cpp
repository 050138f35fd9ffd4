#include "shell/WizardSettings.h"

#include "batch/SettingsLayout.h"
#include "shell/ConfigurationPage.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace licytex {
namespace {

using namespace stored;

bool Exists(const TPrivateProfile& file, const TKeyName& key) { return file.KeyExists(key.Section, key.Name); }

// A bound that is stored replaces the window's own.
void LoadBound(const TPrivateProfile& file, const TKeyName& key, int& bound)
{
    if (Exists(file, key))
        bound = file.ReadInteger(key.Section, key.Name, bound);
}

// All four bounds stored: the window goes where they say; otherwise it is centred. Each stored
// bound is then applied by itself; the window's size limits bound the size.
void LoadPlacement(const TPrivateProfile& file, QWidget& window)
{
    const bool placed = Exists(file, kWindowWidth) && Exists(file, kWindowHeight) && Exists(file, kWindowTop) &&
                        Exists(file, kWindowLeft);
    QPoint position = window.pos();
    QSize size = window.size();
    LoadBound(file, kWindowLeft, position.rx());
    LoadBound(file, kWindowTop, position.ry());
    LoadBound(file, kWindowHeight, size.rheight());
    LoadBound(file, kWindowWidth, size.rwidth());
    window.resize(size.expandedTo(window.minimumSize()).boundedTo(window.maximumSize()));
    if (placed) {
        window.move(position);
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = window.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window.move(frame.topLeft());
    }
}

}  // namespace

void LoadSettings(const TPrivateProfile& file, const TWizardState& wizard)
{
    wizard.Page.Load(file);
    wizard.AddImagesFolder =
        QString::fromStdString(file.ReadString(kLastFolder.Section, kLastFolder.Name, QDir::homePath().toStdString()));
    wizard.SetListHeight(Read(file, kListHeight));
    LoadPlacement(file, wizard.Window);
}

void SaveSettings(TPrivateProfile& file, const TWizardState& wizard)
{
    wizard.Page.Save(file);
    // Appended to its section, after the page's keys of it.
    file.WriteString(kLastFolder.Section, kLastFolder.Name, QDir::currentPath().toStdString());

    const QWidget& window = wizard.Window;
    file.WriteInteger(kWindowLeft.Section, kWindowLeft.Name, window.x());
    file.WriteInteger(kWindowTop.Section, kWindowTop.Name, window.y());
    file.WriteInteger(kWindowHeight.Section, kWindowHeight.Name, window.height());
    file.WriteInteger(kWindowWidth.Section, kWindowWidth.Name, window.width());
    Write(file, kListHeight, wizard.ListHeight());
    // Last, so that every section the file has always held keeps its place.
    wizard.Page.SaveFitting(file);
}

}  // namespace licytex
