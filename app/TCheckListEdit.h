#pragma once
// A drop-down list of check boxes that shows the ticked items between "[" and
// "]", separated by ",". A tick by the user keeps the list open and emits
// changed(); ticks set by the program emit nothing.
#include <QComboBox>

class QStandardItemModel;

class TCheckListEdit : public QComboBox
{
    Q_OBJECT

public:
    explicit TCheckListEdit(QWidget *pParent = nullptr);

    void clearItems();
    // Appends an item, ticked or not, without emitting changed().
    void addCheckItem(const QString &pText, bool pChecked);
    int itemCount() const;
    bool isChecked(int pIndex) const;
    // The program's tick: changed() is not emitted.
    void setChecked(int pIndex, bool pChecked);
    // What the box shows: "[a,b]".
    QString checkedText() const;

signals:
    void changed();

protected:
    bool eventFilter(QObject *pWatched, QEvent *pEvent) override;
    void paintEvent(QPaintEvent *pEvent) override;

private:
    QStandardItemModel *FModel;
};
