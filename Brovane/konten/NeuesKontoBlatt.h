#pragma once
// The form that creates an empty account file from bank, kind and owner, undoably.
#include <QWidget>
#include <functional>
#include <string>

class AppModell;
class QLabel;
class QLineEdit;
class QPushButton;
class QUndoStack;

class NeuesKontoBlatt : public QWidget {
    Q_OBJECT
public:
    // `fertig` gets the new file name; `schliessen` closes the pane.
    NeuesKontoBlatt(AppModell& modell, QUndoStack* undo, std::function<void(const std::string&)> fertig,
                    std::function<void()> schliessen, QWidget* eltern = nullptr);

    std::string dateiname() const;
    bool vorhanden() const;
    bool kannAnlegen() const;
    void anlegen();

    QLineEdit* bank() const { return bank_; }
    QLineEdit* art() const { return art_; }
    QLineEdit* inhaber() const { return inhaber_; }
    QLabel* fuss() const { return fuss_; }
    QPushButton* anlegenKnopf() const { return anlegen_; }

private:
    void aktualisieren();

    AppModell& modell_;
    QUndoStack* undo_;
    std::function<void(const std::string&)> fertig_;
    std::function<void()> schliessen_;
    QLineEdit *bank_, *art_, *inhaber_;
    QLabel* fussSymbol_;
    QLabel* fuss_;
    QPushButton* anlegen_;
};
