/*
 * Checks the about window's captions, fixed frame, links and modal opening by reading its named
 * child controls and sending it mouse events. Two tests build the window directly with a callback
 * that receives each URL, so a clicked link ends up in a local list or is dropped and no browser
 * starts. The last test opens the window through the fixture's button, where the fixture's own
 * list of opened URLs plays that part.
 */
#include "shell/FormAbout.h"
#include "shell/WindowFixture.h"

#include <QLabel>

#include <QMouseEvent>
#include <QTimer>

namespace licytex {
namespace {

const QString kWebPage = QStringLiteral("https://www.orvel-software.pl");
const QString kMailLink = QStringLiteral("mailto:biuro@orvel-software.pl?Subject=Licytex Image Resizer");

// Sends the press and the release straight to the widget at its centre, so neither a shown window
// nor the real pointer is needed. sendEvent runs the handlers before it returns, so a caller can
// check the result at once.
void LeftClick(QWidget& widget)
{
    const QPointF centre = QRectF(widget.rect()).center();
    const QPointF global = widget.mapToGlobal(centre);
    QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
    QApplication::sendEvent(&widget, &release);
}

// Plain strings let a test compare number, order and content of the opened URLs in one
// expectation.
QStringList Texts(const std::vector<QUrl>& urls)
{
    QStringList texts;
    for (const QUrl& url : urls)
        texts.append(url.toString());
    return texts;
}

TEST(AboutBox, ShowsProductVersionAndMaker)
{
    TfrmAbout about([](const QUrl&) {});
    const auto label = [&about](const char* name) { return FindControl<QLabel>(about, name).text(); };
    EXPECT_EQ(about.windowTitle(), QStringLiteral("O programie"));
    EXPECT_EQ(about.width(), 403);
    // The sum is 238 pixels; a row added to the window changes the factor 5 here.
    EXPECT_EQ(about.height(), 10 + 40 + 5 * 30 + 28 + 10) << "margins, product line, five rows, footer";
    EXPECT_EQ(about.minimumSize(), about.maximumSize()) << "a fixed frame";
    EXPECT_EQ(label("lblProductName"), QStringLiteral("Licytex Image Resizer"));
    EXPECT_EQ(label("lblVersion"), QStringLiteral("1.4.0.1"));
    for (const char* productLine : {"lblProductName", "lblVersion"})
        EXPECT_EQ(FindControl<QLabel>(about, productLine).font().pixelSize(), 23) << productLine;
    EXPECT_EQ(label("lblProducer"), QStringLiteral("Producent: Orvel Software"));
    EXPECT_EQ(label("lblWww"), QStringLiteral("Adres WWW:"));
    EXPECT_EQ(label("lblContact"), QStringLiteral("Kontakt"));
    EXPECT_EQ(label("lblEmail"), QStringLiteral("EMail:"));
    EXPECT_EQ(label("lblPhone"), QStringLiteral("Telefon:"));
    // The number itself is left open, so it can change without touching the test.
    EXPECT_FALSE(label("lblPhoneNumber").isEmpty());
    const auto& close = FindControl<QPushButton>(about, "btnClose");
    EXPECT_EQ(close.text(), QStringLiteral("&Zamknij"));
    EXPECT_TRUE(close.isDefault());
    for (const char* link : {"TBXLink1", "TBXLink4"})
        EXPECT_EQ(FindControl<QLabel>(about, link).cursor().shape(), Qt::PointingHandCursor) << link;
}

TEST(AboutBox, LinksOpenTheMakersPageAndAMailWithTheProductAsSubject)
{
    // Declared before the window because the callback holds a reference to it and must not outlive
    // it.
    std::vector<QUrl> opened;
    TfrmAbout about([&opened](const QUrl& url) { opened.push_back(url); });
    LeftClick(FindControl<QWidget>(about, "TBXLink1"));
    LeftClick(FindControl<QWidget>(about, "TBXLink4"));
    EXPECT_EQ(Texts(opened), QStringList({kWebPage, kMailLink}));
}

TEST(AboutBox, OpensModallyFromTheWindowAndIsGoneAfterClosing)
{
    TWindowFixture fixture(96);
    bool wasModal = false;
    // Queued before the click, because the click does not return until the modal window has
    // closed. The timer fires inside that window's own event loop, while it is still open.
    QTimer::singleShot(0, [&] {
        auto* about = fixture.window.findChild<TfrmAbout*>();
        // A failed assertion leaves the lambda only; wasModal then stays false and the test body
        // reports that as well.
        ASSERT_NE(about, nullptr);
        wasModal = about->isModal() && QApplication::activeModalWidget() == about;
        LeftClick(FindControl<QWidget>(*about, "TBXLink1"));
        // Closing the window ends its event loop and lets the click on btnAbout return.
        FindControl<QPushButton>(*about, "btnClose").click();
    });
    fixture.btnAbout.click();
    EXPECT_TRUE(wasModal);
    EXPECT_EQ(Texts(fixture.openedUrls), QStringList({kWebPage}));
    // A window that was merely hidden would still be found here as a child.
    EXPECT_EQ(fixture.window.findChild<TfrmAbout*>(), nullptr);
}

}  // namespace
}  // namespace licytex
