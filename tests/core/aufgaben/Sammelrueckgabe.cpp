/*
 * Tests undoing a bulk action as a merge of three lists: the tasks before it, right after it and
 * now. Records the action left alone keep their present state, those it changed or removed come
 * back from the first list, and those it added go. The lists are compared as "id=titel" texts, so
 * order, ids and titles count and other fields do not.
 */
#include <gtest/gtest.h>

#include "core/aufgaben/Sammelaktion.h"
#include "core/aufgaben/Sammelrueckgabe.h"

namespace {

Aufgabe a(std::string id, std::string titel) { return Aufgabe{.id = std::move(id), .titel = std::move(titel)}; }

std::vector<std::string> titel(const std::vector<Aufgabe>& l) {
    std::vector<std::string> r;
    for (const auto& x : l) r.push_back(x.id + "=" + x.titel);
    return r;
}

}  // namespace

TEST(Sammelrueckgabe, NurDieGeaendertenDatensaetzeKommenZurueck) {
    const std::vector<Aufgabe> vorher = {a("1", "eins"), a("2", "zwei"), a("3", "drei"), a("4", "vier"), a("5", "fünf")};
    const Tag heute{2025, 12, 20};
    // Three deleted, then the fourth retitled elsewhere.
    const auto nachher = Sammelaktion::ohneWert(Sammelaktion::Fall::loeschen).anwenden({"1", "2", "3"}, vorher, heute);
    std::vector<Aufgabe> jetzt = nachher;
    // The action removed 1 to 3, so index 0 is task 4, and its later title has to survive the
    // undo.
    jetzt[0].titel = "VIER";
    EXPECT_EQ(titel(Sammelrueckgabe::anwenden(vorher, nachher, jetzt)),
              (std::vector<std::string>{"1=eins", "2=zwei", "3=drei", "4=VIER", "5=fünf"}));

    // A changed record goes back; a record added by the action goes; a later new task stays.
    std::vector<Aufgabe> danach = {a("1", "EINS"), a("2", "zwei"), a("x", "neu durch Aktion")};
    std::vector<Aufgabe> spaeter = danach;
    spaeter.push_back(a("y", "später"));
    spaeter[1].titel = "ZWEI";
    EXPECT_EQ(titel(Sammelrueckgabe::anwenden({a("1", "eins"), a("2", "zwei")}, danach, spaeter)),
              (std::vector<std::string>{"1=eins", "2=ZWEI", "y=später"}));
}
