#pragma once
// A small application-modal window for a change that waits on something outside the program:
// says what it waits for, shows that it is busy, and offers "Abbrechen".
#include <QDialog>
#include <QPointer>
#include <QString>

class QLabel;

class Wartefenster : public QDialog {
    Q_OBJECT
public:
    explicit Wartefenster(QWidget* eltern = nullptr);
    // Shows the window with the text, or updates the text of the one shown.
    void zeigen(const QString& text);
    QString text() const;
    void done(int ergebnis) override;

signals:
    // "Abbrechen", Escape or the window's close button.
    void abgebrochen();

protected:
    bool event(QEvent* e) override;
    void reject() override;

private:
    QLabel* text_;
    QPointer<QWidget> vorher_;
};
