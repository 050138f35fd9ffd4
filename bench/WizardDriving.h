#pragma once

// Driving the wizard's window from a benchmark: no dialog ever waits for a person.

#include "shell/Dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace licytex::bench {

// Every question answered No, every chooser cancelled.
class TNoDialogs : public TDialogs {
public:
    bool AskYesNo(QWidget*, const QString&, const QString&, TAnswer) override { return false; }
    void ShowError(QWidget*, const QString&) override {}
    std::optional<QString> ChooseFolder(QWidget*, const QString&) override { return std::nullopt; }
    std::optional<QString> ChooseOpenFile(QWidget*, const QString&, const QString&) override { return std::nullopt; }
    std::optional<QStringList> ChooseOpenPictures(QWidget*, const QString&, const QString&) override
    {
        return std::nullopt;
    }
    std::optional<QColor> ChooseColor(QWidget*, const QColor&, const QList<QColor>&) override { return std::nullopt; }
};

template <class TCondition>
void WorkUntil(TCondition done)
{
    while (!done()) {
        QCoreApplication::processEvents();
        QThread::usleep(100);
    }
}

inline double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The photos given, or else every JPEG of the shared bench folder.
inline QStringList PhotosOrBenchDefault(QStringList given)
{
    if (given.isEmpty())
        for (const QString& name : QDir(LICYTEX_BENCH_PHOTOS).entryList({"*.jpg"}, QDir::Files, QDir::Name))
            given.append(QDir(LICYTEX_BENCH_PHOTOS).absoluteFilePath(name));
    return given;
}

template <class T>
T& Control(const QWidget& window, const char* name)
{
    return *window.findChild<T*>(QString::fromLatin1(name));
}

}  // namespace licytex::bench
