/*
 * Drives the main window through its four pages by clicks, key events and changes to the image
 * list, and compares captions, sizes and button states with exact values. Navigation checks read
 * the footer as one string, where + and - tell whether a button is enabled and the brackets hold
 * the caption of Next. Questions the window asks are recorded in dialogs.Questions and take their
 * replies from dialogs.Answers, so a test sets the replies before the click that leads to a
 * question. A started run is waited for before its outcome is checked.
 */
#include "shell/ConfigurationPage.h"
#include "shell/FittedImageView.h"
#include "shell/WindowFixture.h"
#include "shell/widgets/GradientHeader.h"

#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSplitter>

namespace licytex {
namespace {

constexpr int kDesignedDpi = 96;

class Wizard : public ::testing::Test, public TWindowFixture {
protected:
    // The pixel sizes expected below, such as the 680 by 730 window, go with this DPI.
    Wizard() : TWindowFixture(kDesignedDpi) {}

    // Compares the whole list in order, so a missing, extra or repeated question fails as well as
    // a wrong text.
    void ExpectQuestions(const std::vector<std::string>& texts) const
    {
        std::vector<std::string> asked;
        for (const TScriptedDialogs::TQuestion& question : dialogs.Questions) {
            EXPECT_EQ(question.Caption, QStringLiteral("Koniec"));
            asked.push_back(question.Text.toStdString());
        }
        EXPECT_EQ(asked, texts);
    }
};

const std::string kCancelQuestion = "Anulować operację ?";
const std::string kEndQuestion = "Konwersja zakończona. Zamknąć program?";

TEST_F(Wizard, StartsOnTheWelcomePageInItsDesignedFrame)
{
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Licytex Image Resizer 1.3"));
    EXPECT_EQ(window.size(), QSize(680, 730));
    EXPECT_EQ(window.minimumSize(), QSize(680, 730));
    EXPECT_EQ(window.maximumSize(), QSize(1920, 1166));
    EXPECT_EQ(Page(), 0);
    EXPECT_EQ(FooterState(), "Back- Next+ [&Dalej >] Cancel+");
    EXPECT_TRUE(btnNext.isDefault());
    EXPECT_EQ(btnAbout.text(), QStringLiteral("&O programie"));
    EXPECT_EQ(btnBack.text(), QStringLiteral("< &Wstecz"));
    EXPECT_EQ(btnCancel.text(), QStringLiteral("&Anuluj"));
    EXPECT_EQ(Control<QLabel>("lblTitle").text(), QStringLiteral(" Licytex Image Resizer"));
    EXPECT_TRUE(Control<QLabel>("lblTitle").font().bold());
    EXPECT_EQ(Control<QLabel>("lblSubtitle").text(),
              QStringLiteral("Program zmniejsza obrazy do wielkości akceptowalnej przez serwis Licytex."));
    EXPECT_EQ(Control<QWidget>("pnlHeader").height(), 50);
    EXPECT_EQ(Control<QWidget>("imgHeader").size(), QSize(66, 42));
}

TEST_F(Wizard, PagesAreInWizardOrderWithTheirHeaders)
{
    const std::vector<std::string> names = {"tsWelcome", "SpTBXTabSheet2", "tsExecute", "tsFinish"};
    // An assertion that stops the test, because the loop below indexes names by page number and
    // more pages would read past its end.
    ASSERT_EQ(PageControl1.count(), static_cast<int>(names.size()));
    for (int i = 0; i < PageControl1.count(); ++i)
        EXPECT_EQ(PageControl1.widget(i)->objectName().toStdString(), names[i]);
    const std::vector<std::pair<const char*, std::string>> headers = {
        {"hdrImages", "Obrazy"}, {"hdrConfiguration", "Konfiguracja."}, {"hdrFinish", "Faza końcowa."}};
    for (int page = 1; page <= 3; ++page) {
        ShowPage(page);
        // The welcome page has no entry in headers, so page 1 takes headers[0] and page 3 takes
        // headers[2].
        const auto& [name, caption] = headers[page - 1];
        const QLabel& header = Control<TGradientHeader>(name);
        EXPECT_EQ(header.text().toStdString(), caption);
        EXPECT_EQ(header.height(), 30) << caption;
        EXPECT_TRUE(header.font().bold()) << caption;
    }
    // The page named tsExecute is the configuration step at index 2; the run itself belongs to
    // tsFinish at index 3.
    EXPECT_EQ(window.ConfigurationPage().parentWidget(), &Control("tsExecute"));
    const auto* outputTypes = window.ConfigurationPage().findChild<QComboBox*>(QStringLiteral("cbFileExtensions"));
    ASSERT_NE(outputTypes, nullptr);
    EXPECT_GT(outputTypes->count(), 0);
    // A combo box with nothing chosen reports -1, so this also proves that an output type is
    // preselected.
    EXPECT_EQ(outputTypes->currentIndex(), 0);
}

TEST_F(Wizard, FooterFollowsThePageThroughTheWholeWizard)
{
    btnNext.click();
    EXPECT_EQ(Page(), 1);
    EXPECT_EQ(FooterState(), "Back+ Next- [&Dalej >] Cancel+") << "an empty list cannot go on";
    // The row is added while the page is already shown, so Next has to react to the list and not
    // just to a page change.
    AddImageRow();
    EXPECT_EQ(FooterState(), "Back+ Next+ [&Dalej >] Cancel+");
    btnNext.click();
    EXPECT_EQ(Page(), 2);
    EXPECT_EQ(FooterState(), "Back+ Next+ [&Dalej >] Cancel+");
    btnNext.click();
    EXPECT_EQ(Page(), 3);
    // On the last page the same button carries the Start caption, and going back must restore the
    // old one.
    EXPECT_EQ(FooterState(), "Back+ Next+ [&Start] Cancel+");
    btnBack.click();
    EXPECT_EQ(Page(), 2);
    EXPECT_EQ(FooterState(), "Back+ Next+ [&Dalej >] Cancel+");
    btnBack.click();
    EXPECT_EQ(FooterState(), "Back+ Next+ [&Dalej >] Cancel+");
    // The page does not change here either: losing the last row must disable Next at once.
    RemoveImageRows();
    EXPECT_EQ(FooterState(), "Back+ Next- [&Dalej >] Cancel+") << "removing the last row";
    btnBack.click();
    EXPECT_EQ(Page(), 0);
    // The list is still empty, but the welcome page does not depend on it, so Next is enabled
    // again.
    EXPECT_EQ(FooterState(), "Back- Next+ [&Dalej >] Cancel+");
    EXPECT_TRUE(dialogs.Questions.empty());
}

TEST_F(Wizard, EnterPressesNext)
{
    EXPECT_EQ(window.focusWidget(), &btnNext);  // a focused About button would take Enter for itself
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // The key goes to the window and not to the button, so the window has to pass it on to Next.
    // sendEvent returns after the event is handled, which lets the page be checked right away.
    QApplication::sendEvent(&window, &enter);
    EXPECT_EQ(Page(), 1);
    QApplication::sendEvent(&window, &enter);
    EXPECT_EQ(Page(), 1) << "Next is disabled on an empty list";
}

TEST_F(Wizard, CancelAnsweredNoLeavesEverythingAsItWas)
{
    btnNext.click();
    AddImageRow();
    // By now there is a row and a page other than the first, so a Cancel that reset either one
    // would show below.
    btnNext.click();
    dialogs.Answers = {false};
    btnCancel.click();
    ExpectQuestions({kCancelQuestion});
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(Page(), 2);
    EXPECT_EQ(lvFiles.topLevelItemCount(), 1);
    EXPECT_EQ(FooterState(), "Back+ Next+ [&Dalej >] Cancel+");
}

TEST_F(Wizard, CancelAnsweredYesClosesTheWindow)
{
    dialogs.Answers = {true};
    btnCancel.click();
    ExpectQuestions({kCancelQuestion});
    EXPECT_FALSE(window.isVisible());
}

// Only the Cancel button asks for confirmation; closing the window directly is accepted without a
// question, which is why no answer is prepared.
TEST_F(Wizard, CloseBoxClosesWithoutAsking)
{
    EXPECT_TRUE(window.close());
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(dialogs.Questions.empty());
}

TEST_F(Wizard, StartRunsWithBackAndNextDisabledAndAsksToCloseAfterwards)
{
    GoToFinishPage();
    std::string footerWhileAsked;
    // The footer has to be captured while the question is open, because the yes that follows
    // closes the window. The lambda writes to a local string by reference, so the run must end
    // before this test returns.
    dialogs.WhileAsking = [this, &footerWhileAsked] { footerWhileAsked = FooterState(); };
    dialogs.Answers = {true};
    btnNext.click();
    EXPECT_EQ(FooterState(), "Back- Next- [&Start] Cancel+");  // Cancel stops the run
    WaitForRun();
    ExpectQuestions({kEndQuestion});
    EXPECT_EQ(footerWhileAsked, "Back- Next- [&Start] Cancel+");
    EXPECT_FALSE(window.isVisible());
}

TEST_F(Wizard, StartAnsweredNoNeedsBackAndNextBeforeAnotherRun)
{
    GoToFinishPage();
    // One answer for each of the two runs.
    dialogs.Answers = {false, false};
    btnNext.click();
    WaitForRun();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(Page(), 3);
    // After a finished run Next stays disabled on this page, so a second click cannot repeat the
    // run by accident.
    EXPECT_EQ(FooterState(), "Back+ Next- [&Start] Cancel+");
    // Leaving the last page and coming back to it is what enables Start again.
    btnBack.click();
    btnNext.click();
    EXPECT_EQ(Page(), 3);
    EXPECT_EQ(FooterState(), "Back+ Next+ [&Start] Cancel+");
    btnNext.click();
    WaitForRun();
    ExpectQuestions({kEndQuestion, kEndQuestion});
}

TEST_F(Wizard, FooterButtonsKeepTheirPlacesWhenTheWindowGrows)
{
    // The first size is the window's minimum, the second lies between its minimum and maximum.
    for (const QSize& size : {QSize(680, 730), QSize(1000, 900)}) {
        window.resize(size);
        // Lets pending layout work finish, so that the geometries read below belong to the new
        // size.
        QApplication::processEvents();
        const QRect about = btnAbout.geometry();
        const QRect back = btnBack.geometry();
        const QRect next = btnNext.geometry();
        const QRect cancel = btnCancel.geometry();
        EXPECT_EQ(about.size(), QSize(85, 25));
        for (const QRect& button : {back, next, cancel})
            EXPECT_EQ(button.size(), QSize(75, 25));
        // QRect::right() is the last column inside the rectangle, hence the + 1. In a footer 680
        // wide, Cancel covers columns 597 to 671, Next 515 to 589 and Back 440 to 514.
        EXPECT_EQ(back.right() + 1, next.left()) << "Back and Next touch";
        EXPECT_EQ(next.right() + 1 + 7, cancel.left());
        EXPECT_EQ(Control<QWidget>("pnlFooter").width() - cancel.right() - 1, 8) << "anchored to the right edge";
        EXPECT_EQ(about.left(), 8);
        EXPECT_EQ(Control<QWidget>("pnlFooter").height(), 36);
    }
}

TEST_F(Wizard, WelcomePageTextsAreExact)
{
    EXPECT_EQ(Control<QLabel>("lblWelcomeTitle").text(),
              QStringLiteral("Witaj w kreatorze program Licytex Image Resizer"));
    EXPECT_TRUE(Control<QLabel>("lblWelcomeTitle").font().bold());
    // pixelSize() gives -1 for a font sized in points, so the title's font has to be set in
    // pixels.
    EXPECT_EQ(Control<QLabel>("lblWelcomeTitle").font().pixelSize(), 20);
    EXPECT_TRUE(Control<QLabel>("lblWelcomeTitle").wordWrap());
    EXPECT_EQ(Control<QLabel>("lblWelcomeText").text(),
              QStringLiteral("Program ułatwi przygotowanie zdjęć do publikacji na stronie aukcji Licytex. Pobierz "
                             "pliki, które chcesz poddać obróbce (zmniejszenie rozmiaru pliku), wybierz katalog "
                             "docelowy i opublikuj pliki w serwisie aukcyjnym Licytex.\n\n"
                             "Dodatkową funkcją jest zabezpieczanie zdjęć przed plagiatem przez wklejenie własnego "
                             "logo."));
    EXPECT_TRUE(Control<QLabel>("lblWelcomeText").wordWrap());
    const QStringList priceLines = Control<QPlainTextEdit>("memoPriceList").toPlainText().split(QLatin1Char('\n'));
    // Compared line by line, so a failure shows which one differs. The empty string is the blank
    // line after the heading, and the trailing spaces belong to the text.
    EXPECT_EQ(priceLines, QStringList({QStringLiteral("Cennik za umieszczenie zdjęć w serwisie aukcyjnym Licytex."),
                                       QString(), QStringLiteral("Możesz dodać 8 zdjęć. "),
                                       QStringLiteral("Pierwsze zdjęcie do 50 kB gratis, każde kolejne - 0,10 zł. "),
                                       QStringLiteral("Maksymalny rozmiar zdjęcia to 200 kB."),
                                       QStringLiteral("Za zdjęcia powyżej 50 kB - dopłata 0,10 zł. ")}));
    EXPECT_TRUE(Control<QPlainTextEdit>("memoPriceList").isReadOnly());
    // The focus policy is a set of flags; only the Tab bit must be clear, and focus by mouse click
    // is left open.
    EXPECT_FALSE(Control<QPlainTextEdit>("memoPriceList").focusPolicy() & Qt::TabFocus) << "not reachable with Tab";
    EXPECT_EQ(Control<QLabel>("lblContinue").text(), QStringLiteral(" Aby kontynuować kliknij Dalej ."));
    EXPECT_EQ(Control<QWidget>("imgWelcome").width(), 55);
}

TEST_F(Wizard, FinishPageStartsWithAnEmptyProgress)
{
    ShowPage(3);
    EXPECT_EQ(Control<QGroupBox>("gbProgress").title(), QStringLiteral(" Przebieg konwersji "));
    EXPECT_EQ(Control<QLabel>("Label19").text(), QStringLiteral("Plik 1 z 1"));
    // A progress bar whose value is below its minimum, as after a reset, has an empty text, so 0%
    // requires the value to be set.
    EXPECT_EQ(Control<QProgressBar>("ProgressBar1").text(), QStringLiteral("0%"));
    EXPECT_TRUE(Control<QProgressBar>("ProgressBar1").font().bold());
    EXPECT_TRUE(Control<TFittedImageView>("resultImage").Image().isNull());
    EXPECT_TRUE(Control<QPlainTextEdit>("Memo2").isReadOnly());
    EXPECT_TRUE(Control<QPlainTextEdit>("Memo2").toPlainText().isEmpty());
    EXPECT_EQ(Control<QPlainTextEdit>("Memo2").verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(Control<QPlainTextEdit>("Memo2").height(), 101);
    EXPECT_EQ(Control<QSplitter>("resultSplitter").handleWidth(), 7);
    EXPECT_EQ(Control<QLabel>("lblStartHint").text(),
              QStringLiteral("Wszystkie informacje zostały przygotowane, przyciśnij Start, aby rozpocząć operację."));
}

TEST_F(Wizard, ImagePageStartsWithAnEmptyList)
{
    // Goes to the page without adding a row, so the list is seen in its initial state.
    ShowPage(1);
    EXPECT_EQ(lvFiles.topLevelItemCount(), 0);
    EXPECT_EQ(lvFiles.height(), 160);
    EXPECT_EQ(Control<QSplitter>("obrazySplitter").handleWidth(), 7);
}

}  // namespace
}  // namespace licytex
