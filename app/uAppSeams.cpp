/*
 * Lets the current time and the colour dialog's answers be replaced; without a replacement the
 * system clock and the real dialog are used.
 */
#include "app/uAppSeams.h"

#include <QColorDialog>
#include <QQueue>

namespace {
// A local static is built at first use, whatever the initialisation order.
std::function<QDateTime()> &Clock()
{
    static std::function<QDateTime()> lClock;
    return lClock;
}
QQueue<TColor> &ColorAnswers()
{
    static QQueue<TColor> lAnswers;
    return lAnswers;
}
} // namespace

QDateTime AppNow()
{
    return Clock() ? Clock()() : QDateTime::currentDateTime();
}

// An empty function restores the system clock.
void AppClockSet(std::function<QDateTime()> pClock)
{
    Clock() = std::move(pClock);
}

QString StampedXlsxName(const QString &pPrefix)
{
    return pPrefix + AppNow().toString(QStringLiteral("yyyyMMdd_HHmmss")) + QStringLiteral(".xlsx");
}

bool ColorDialogExecute(QWidget *pParent, TColor &pColor)
{
    if (!ColorAnswers().isEmpty()) {
        const TColor lAnswer = ColorAnswers().dequeue();
        // Cancelled: pColor stays unchanged, yet the answer is used up.
        if (lAnswer < 0)
            return false;
        pColor = lAnswer;
        return true;
    }
    uint8_t r = 0, g = 0, b = 0;
    ExtractRGB(pColor, r, g, b);
    const QColor lChosen = QColorDialog::getColor(QColor(r, g, b), pParent);
    if (!lChosen.isValid())
        return false;
    pColor = RGB(lChosen.red(), lChosen.green(), lChosen.blue());
    return true;
}

void ColorDialogSetNextAnswer(TColor pColor)
{
    ColorAnswers().enqueue(pColor);
}
