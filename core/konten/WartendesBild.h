#pragma once
// A screenshot chosen for import, waiting for text recognition.
#include <string>

struct WartendesBild {
    std::string id;     // a new UUID when queued
    std::string name;   // the file's name
    std::string daten;  // the whole file, read when queued

    bool operator==(const WartendesBild&) const = default;
};
