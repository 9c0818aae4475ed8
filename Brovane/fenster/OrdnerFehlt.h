#pragma once
// The empty state while a folder that a view needs is not chosen yet: one
// button that opens the chooser of the shared folder.
#include <QWidget>
#include <functional>

class QPushButton;

class OrdnerFehlt : public QWidget {
    Q_OBJECT
public:
    static const QString titelText;
    static const QString beschreibung;
    static const QString knopfText;

    // `ordnerWaehlen` asks the window for the shared folder's chooser.
    explicit OrdnerFehlt(std::function<void()> ordnerWaehlen, QWidget* eltern = nullptr);

    QPushButton* knopf() const { return knopf_; }

private:
    QPushButton* knopf_;
};
