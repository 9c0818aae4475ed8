#pragma once
// A host's content with a form pane to its right, in a split the user can
// resize. The pane hands its forms the action that closes it (SeiteSchliessen).
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class QSplitter;

// The action that closes the pane in which a form is shown.
struct SeiteSchliessen {
    std::function<void()> aktion = [] {};

    // The action of the nearest pane around `w`; outside every pane one that does nothing.
    static SeiteSchliessen fuer(const QWidget* w);
};

class RechteSeite : public QWidget {
    Q_OBJECT
public:
    static constexpr int inhaltMinBreite = 420;
    static constexpr int seiteMinBreite = 380;
    static constexpr int seiteIdealBreite = 440;
    static constexpr int seiteMaxBreite = 700;

    // What the pane shows: a form is built afresh whenever `kennung` changes.
    struct Seite {
        QString kennung;
        std::function<QWidget*()> bauen;
    };

    // `zeigen` reads the host's Boolean, `schliessen` sets it to false; `seite`
    // picks the form while `zeigen` is true. Takes ownership of `inhalt`.
    RechteSeite(QWidget* inhalt, std::function<bool()> zeigen, std::function<void()> schliessen,
                std::function<Seite()> seite, QWidget* eltern = nullptr);

    // Reads the host's state again: opens, switches or removes the pane.
    void aktualisieren();

    QWidget* inhalt() const { return inhalt_; }
    // The form in the pane, or null while the pane is closed.
    QWidget* form() const { return form_; }
    QSplitter* split() const { return split_; }

private:
    QSplitter* split_;
    QWidget* inhalt_;
    QPointer<QWidget> feld_;
    QPointer<QWidget> form_;
    QString kennung_;
    std::function<bool()> zeigen_;
    std::function<void()> schliessen_;
    std::function<Seite()> seite_;
};
