# Writes the fixtures python_minimal.csv and python_alle.csv with Python's csv
# module; the cells are the same as in tests/core/CSV.cpp (PythonZeilen).
import csv

ZEILEN = [
    ["Datum", "Betrag", "Text", "Notiz"],
    ["05.03.2024", "-12,50", 'Er sagte "Hallo"', "eins;zwei"],
    ["06.03.2024", "1.234,56", "Zeile eins\r\nZeile zwei", "nur LF\nhier"],
    ["07.03.2024", "", "Komma, darin", '"'],
    ["08.03.2024", "0,01", "  Blanks au\u00dfen  ", "\u00c4rger \u20ac"],
    [""],
    ["09.03.2024", "7", "", "Ende"],
]

with open("python_minimal.csv", "w", newline="", encoding="utf-8") as f:
    csv.writer(f, delimiter=";").writerows(ZEILEN)
with open("python_alle.csv", "w", newline="", encoding="utf-8") as f:
    csv.writer(f, quoting=csv.QUOTE_ALL).writerows(ZEILEN)
