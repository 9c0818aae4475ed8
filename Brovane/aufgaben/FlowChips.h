#pragma once
// Category paths as clickable chips in wrapped rows; the chosen one highlighted.
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

class Chip;

class FlowChips : public QWidget {
    Q_OBJECT
public:
    using Pfad = std::vector<std::string>;
    FlowChips(std::vector<Pfad> eintraege, Pfad gewaehlt, std::function<void(const Pfad&)> wahl,
              QWidget* eltern = nullptr);
    const std::vector<Chip*>& chips() const { return chips_; }

private:
    std::vector<Chip*> chips_;
};
