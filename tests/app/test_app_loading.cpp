// The progress window and its routines.
#include "app/uLoading.h"

#include <QImageReader>
#include <QLabel>
#include <QMovie>
#include <QPointer>
#include <QProgressBar>
#include <QtTest>
#include <stdexcept>

// The tests share the global frmLoading, and each starts without a window because cleanup() hides
// it after the one before.
class TestAppLoading : public QObject
{
    Q_OBJECT

private slots:
    // Also runs after tests that have already hidden the window, so LoadingHide() has to accept
    // that there is none.
    void cleanup() { LoadingHide(); }

    void animationsAreReadable_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QSize>("size");
        // The fourth animation is the only square one, at 60 by 60; the others are 270 wide.
        for (int i = 1; i <= 5; ++i)
            QTest::addRow("animation %d", i) << i << (i == 4 ? QSize(60, 60) : QSize(270, 60));
    }
    void animationsAreReadable()
    {
        QFETCH(int, number);
        QFETCH(QSize, size);
        QImageReader reader(QStringLiteral(":/loading/loading%1.gif").arg(number));
        QVERIFY(reader.supportsAnimation());
        QCOMPARE(reader.size(), size);
        int frames = 0;
        QImage first;
        QImage img;
        // read() returns false at the end as well as on an error, so the error text is printed if
        // too few frames came out.
        while (reader.read(&img)) {
            if (frames == 0)
                first = img;
            ++frames;
        }
        QVERIFY2(frames > 1, qPrintable(reader.errorString()));
        // Compares the last frame with the first: several identical frames would not be a visible
        // animation.
        QVERIFY(img != first);
    }

    void titleWithoutWindow()
    {
        QVERIFY(!frmLoading);
        // Setting a title creates the window if there is none, here with the first animation. An
        // empty title falls back to "Loading".
        LoadingSetTitle(QString());
        QVERIFY(frmLoading);
        QVERIFY(frmLoading->isVisible());
        QCOMPARE(frmLoading->windowTitle(), QStringLiteral("Loading"));
        QCOMPARE(frmLoading->Animation(), 1);
        LoadingSetTitle(QStringLiteral("Sending the email"));
        QCOMPARE(frmLoading->windowTitle(), QStringLiteral("Sending the email"));
    }

    void showKeepsOneWindow()
    {
        LoadingShow(3);
        TfrmLoading *first = frmLoading;
        QCOMPARE(first->Animation(), 3);
        LoadingShow(1);
        // The same pointer: a second call switches the animation in the existing window.
        QCOMPARE(frmLoading, first);
        QCOMPARE(frmLoading->Animation(), 1);
        QCOMPARE(frmLoading->findChild<QLabel *>(QStringLiteral("imgAnimation3"))->isVisible(), false);
    }

    void animationOutOfRange_data()
    {
        QTest::addColumn<int>("number");
        QTest::newRow("six") << 6;
        QTest::newRow("zero") << 0;
    }
    void animationOutOfRange()
    {
        QFETCH(int, number);
        LoadingShow(number);
        QVERIFY(frmLoading->isVisible());
        // An unknown number still shows the window, just without an animation, and reports 0.
        QCOMPARE(frmLoading->Animation(), 0);
    }

    void userCannotClose()
    {
        LoadingShow(2);
        // close() returns false when the window refuses the close event; only the routines may
        // take it away.
        QVERIFY(!frmLoading->close());
        QVERIFY(frmLoading->isVisible());
        QVERIFY(!(frmLoading->windowFlags() & Qt::WindowCloseButtonHint));
    }

    void hideDeletesAndIsRepeatable()
    {
        LoadingShow(2);
        LoadingSetProgressBar(10, 7);
        // Becomes null once the object is destroyed, which proves that hiding deletes the window
        // at once.
        QPointer<TfrmLoading> old = frmLoading;
        QCOMPARE(old->ProgressBarWidget()->maximum(), 10);
        QCOMPARE(old->ProgressBarWidget()->value(), 7);
        LoadingHide();
        QVERIFY(!frmLoading);
        QVERIFY(old.isNull());
        LoadingHide();
        LoadingShow(2);
        QVERIFY(frmLoading);
        // The new window starts at its minimum and does not inherit the 7 set before.
        QCOMPARE(frmLoading->ProgressBarWidget()->value(), frmLoading->ProgressBarWidget()->minimum());
    }

    void barThroughTheSeam()
    {
        LoadingShow(4);
        // Operated through the interface, checked on the widget behind it.
        IProgressBar *bar = frmLoading->ProgressBar();
        bar->setRange(0, 4);
        bar->setVisible(true);
        bar->setPosition(3);
        QCOMPARE(frmLoading->ProgressBarWidget()->value(), 3);
        QCOMPARE(bar->minimum(), 0);
        bar->setVisible(false);
        QVERIFY(frmLoading->ProgressBarWidget()->isHidden());
    }

    // Owned by the main window: freed with it at exit, the global does not dangle.
    void freedWithTheMainWindow()
    {
        auto *main = new QWidget;
        // The name and show() must come before LoadingShow(), which chooses the parent.
        main->setObjectName(QStringLiteral("frmMain"));
        main->show();
        LoadingShow(1);
        QCOMPARE(frmLoading->parentWidget(), main);
        delete main;
        QVERIFY(!frmLoading);
        LoadingHide();
    }

    void scopeHidesOnException()
    {
        try {
            // Unwinding destroys the scope before the handler is entered, so the window is already
            // gone at the final check.
            TLoadingScope scope(5);
            QVERIFY(frmLoading);
            QCOMPARE(frmLoading->Animation(), 5);
            throw std::runtime_error("import failed");
        } catch (const std::runtime_error &) {
        }
        QVERIFY(!frmLoading);
    }
};

QTEST_MAIN(TestAppLoading)
#include "test_app_loading.moc"
