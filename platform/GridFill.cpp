/*
 * Ties a grid fill to the lifetime of a scope object and turns stored variants into numbers. The
 * constructor opens the sheet's update and the destructor closes it, also when an exception leaves
 * Run. At records the current cell, which Rethrow puts in front of the error's message.
 * GridPumpEvents stands apart and thins out event handling.
 */
#include "platform/GridFill.h"

#include "platform/Exceptions.h"

TGridFillScope::TGridFillScope(TGridSheet *pGrid, const QString &pSheet, IProgressBar *pProgressBar)
    : FGrid(pGrid), FSheet(pSheet), FBar(pProgressBar)
{
    FGrid->beginUpdate();
}

TGridFillScope::~TGridFillScope()
{
    FGrid->endUpdate();
    if (FBar)
        FBar->setVisible(false);
}

void TGridFillScope::Start(int pMax, int pMin)
{
    FPosition = pMin;
    if (!FBar)
        return;
    FBar->setRange(pMin, pMax);
    FBar->setPosition(pMin);
    FBar->setVisible(true);
}

void TGridFillScope::SetPosition(int pPosition)
{
    FPosition = pPosition;
    if (FBar)
        FBar->setPosition(pPosition);
}

// Needs an exception in flight, since the bare throw raises it again to sort it by type. Derived
// types must precede EZdkError; those not listed come out as EZdkError.
void TGridFillScope::Rethrow() const
{
    const QString lWhere = FCol < 0
                               ? QStringLiteral("Sheet \"%1\": ").arg(FSheet)
                               : QStringLiteral("Sheet \"%1\", column %2, row %3: ").arg(FSheet).arg(FCol).arg(FRow);
    try {
        throw;
    } catch (const EDatabaseError &e) {
        throw EDatabaseError(lWhere + e.message());
    } catch (const EConvertError &e) {
        throw EConvertError(lWhere + e.message());
    } catch (const ERangeError &e) {
        throw ERangeError(lWhere + e.message());
    } catch (const EFileError &e) {
        throw EFileError(lWhere + e.message());
    } catch (const EZdkError &e) {
        throw EZdkError(lWhere + e.message());
    } catch (const std::exception &e) {
        throw EZdkError(lWhere + QString::fromLocal8Bit(e.what()));
    }
}

qint64 GridInteger(const QVariant &pValue)
{
    switch (pValue.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Bool:
        return pValue.toLongLong();
    case QMetaType::Double: {
        const double d = pValue.toDouble();
        // 3.0 passes as 3, while 3.5 leaves the switch and raises the error.
        if (d == qint64(d))
            return qint64(d);
        break;
    }
    default: {
        bool lOk = false;
        const qint64 v = pValue.toString().trimmed().toLongLong(&lOk);
        if (lOk)
            return v;
    }
    }
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(pValue.toString()));
}

double GridFloat(const QVariant &pValue)
{
    bool lOk = false;
    const double d =
        pValue.typeId() == QMetaType::QString ? pValue.toString().trimmed().toDouble(&lOk) : pValue.toDouble(&lOk);
    if (!lOk)
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(pValue.toString()));
    return d;
}

void GridPumpEvents()
{
    // Shared by all callers. The first call pumps at once, and the clock restarts after pumping,
    // so slow event handling does not eat into the pause.
    static QElapsedTimer lClock;
    if (lClock.isValid() && lClock.elapsed() < 50)
        return;
    PumpEvents();
    lClock.start();
}
