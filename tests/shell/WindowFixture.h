#pragma once

#include "shell/FindControl.h"
#include "shell/FormMain.h"
#include "shell/ScriptedDialogs.h"
#include "support/CodecTesting.h"
#include "support/TempDir.h"
#include "support/TestData.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Failures show texts as text.
inline void PrintTo(const QString& text, std::ostream* stream) { *stream << '"' << text.toStdString() << '"'; }

namespace licytex {

// The wizard window at a given logical dpi, shown off screen, its questions answered by a script
// and its links recorded instead of opened.
class TWindowFixture {
public:
    static constexpr int kLongestWaitMs = 60000;

    explicit TWindowFixture(int logicalDpi)
        : window(dialogs, logicalDpi, [this](const QUrl& url) { openedUrls.push_back(url); })
    {
        window.show();
        QApplication::processEvents();
    }

    template <class T = QWidget>
    T& Control(const char* name) const
    {
        return FindControl<T>(window, name);
    }

    // The footer as one line, e.g. "Back- Next+ [&Dalej >] Cancel+".
    std::string FooterState() const
    {
        const auto mark = [](const QWidget& button) { return button.isEnabled() ? "+" : "-"; };
        return std::string("Back") + mark(btnBack) + " Next" + mark(btnNext) + " [" + btnNext.text().toStdString() +
               "] Cancel" + mark(btnCancel);
    }

    int Page() const { return PageControl1.currentIndex(); }

    // Lets the window work until done holds: runs and previews work off the user-interface thread.
    template <class TCondition>
    void WaitUntil(TCondition done) const
    {
        ASSERT_TRUE(QTest::qWaitFor(done, kLongestWaitMs)) << "the window kept working";
    }
    void WaitForRun() const
    {
        WaitUntil([this] { return !window.IsConverting(); });
    }
    void WaitForPreview() const
    {
        WaitUntil([this] { return !window.IsPreviewLoading(); });
    }

    // A row as a drop from the file manager adds it, for a small picture a run can convert.
    void AddImageRow()
    {
        const std::string path = pictures.File("a.bmp");
        test::WritePicture(test::PatternBitmap(4, 3), path);
        window.JvDragDrop1Drop({QString::fromStdString(path)});
    }

    void RemoveImageRows()
    {
        lvFiles.selectAll();
        Control<QAction>("acRemove").trigger();
    }

    void GoToFinishPage()
    {
        btnNext.click();
        AddImageRow();
        btnNext.click();
        btnNext.click();
    }

    void ShowPage(int index)
    {
        PageControl1.setCurrentIndex(index);
        QApplication::processEvents();
    }

    test::TTempDir pictures;
    TScriptedDialogs dialogs;
    std::vector<QUrl> openedUrls;
    TfrmMain window;
    QStackedWidget& PageControl1 = Control<QStackedWidget>("PageControl1");
    QTreeWidget& lvFiles = Control<QTreeWidget>("lvFiles");
    QPushButton& btnAbout = Control<QPushButton>("btnAbout");
    QPushButton& btnBack = Control<QPushButton>("btnBack");
    QPushButton& btnNext = Control<QPushButton>("btnNext");
    QPushButton& btnCancel = Control<QPushButton>("btnCancel");
};

}  // namespace licytex
