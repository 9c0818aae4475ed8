#pragma once
// The flow layout of the task editor's chip rows: chips at their ideal size, left to
// right, a new row when one would reach past the right edge (unless it is the first of
// its row), rows `abstand` apart and top-aligned.
#include <QLayout>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>
#include <vector>

class ChipFluss : public QLayout {
public:
    explicit ChipFluss(QWidget* eltern = nullptr, int abstand = 6);
    ~ChipFluss() override;

    int abstand() const { return abstand_; }

    // Width offered (320 when none) and the height of all rows.
    static QSize groesse(const std::vector<QSize>& kinder, int abstand, std::optional<int> breite);
    // Top-left corners of the children inside the bounds.
    static std::vector<QPoint> plaetze(const std::vector<QSize>& kinder, int abstand, const QRect& rahmen);

    void addItem(QLayoutItem* item) override;
    int count() const override { return static_cast<int>(items_.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int breite) const override;
    Qt::Orientations expandingDirections() const override { return {}; }
    void setGeometry(const QRect& rect) override;

private:
    std::vector<QSize> kinderGroessen() const;
    QList<QLayoutItem*> items_;
    int abstand_;
};
