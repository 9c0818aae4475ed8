#pragma once
// A file-system path shown on one line, shortened in the middle to its width,
// the whole path as tooltip; Ctrl+C and the context menu copy the whole path.
#include <QLabel>
#include <QString>

class PfadWert : public QLabel {
    Q_OBJECT
public:
    explicit PfadWert(QWidget* eltern = nullptr);

    // The whole path, or the text shown in place of one ("nicht gewählt").
    void pfadSetzen(const QString& pfad, bool istPfad = true);
    QString pfad() const { return pfad_; }
    void kopieren() const;

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    void kuerzen();

    QString pfad_;
    bool istPfad_ = false;
};
