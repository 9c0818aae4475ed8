#pragma once
// A change of a JSON value applied to a file's document as it is: what differs between the value the
// program had and the value the user made of it is carried over onto the document read from disk,
// and nothing else, so that members another program wrote meanwhile and members the program does
// not know stay.
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace JsonAenderung {

struct Optionen {
    // Arrays (by JSON pointer, "/monate/3") that the program keeps in ascending order: an added
    // element goes to its place there when the document's array is in that order, else to the end.
    std::function<bool(const std::string& zeiger)> geordnet;
};

// `platte` with the change from `alt` to `neu`: members the change removed are removed, members it
// added or set are set (inside objects on both sides member by member); elements of an array the
// change removed are taken out (each once), elements it added are appended. Where `platte` is of
// another type than `alt` at a changed place, `neu` takes that place.
nlohmann::json anwenden(const nlohmann::json& platte, const nlohmann::json& alt, const nlohmann::json& neu,
                        const Optionen& optionen = {});

}  // namespace JsonAenderung
