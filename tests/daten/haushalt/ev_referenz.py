#!/usr/bin/env python3
"""Reference figures of the electricity split for the household fixture, computed
independently of the program: the meter table holds a reading at 00:00 on the
first of every month, so a month's consumption is the difference of two readings.
Prints the window's sums and the yearly saving as JSON."""
import json
import sys

ordner = sys.argv[1]
bezug, einspeisung = 0.30, 0.08


def zeilen(name):
    with open(f"{ordner}/{name}", encoding="utf-8-sig") as f:
        return [z.rstrip("\r\n").split(";") for z in f if z.strip()]


tabelle = zeilen("Nebenkosten/Nebenkosten.csv")
kopf = tabelle[0]
spalte = {n.split(" (")[0]: i for i, n in enumerate(kopf)}
ersten = {}
for z in tabelle[1:]:
    j, m, t = (int(x) for x in z[0].split("-"))
    if t == 1 and z[1] == "00:00":
        ersten[(j, m)] = {k: float(z[i].replace(",", ".")) for k, i in spalte.items() if k not in ("Datum", "Uhrzeit")}

kapazitaet = {}
ladungen = []
for z in zeilen("Nebenkosten/EVLadungen.csv")[1:]:
    kapazitaet[z[0]] = float(z[2])
    j, m, _ = (int(x) for x in z[3].split("-"))
    ladungen.append(((j, m), z[0], int(z[5])))

monate = []
for (j, m), a in sorted(ersten.items()):
    naechster = (j + (m == 12), m % 12 + 1)
    if naechster not in ersten:
        continue
    b = ersten[naechster]
    gesamt, netz, pv = b["Strom"] - a["Strom"], b["Netz"] - a["Netz"], b["PV Dach"] - a["PV Dach"]
    if (j, m) < (2026, 11):
        ev = min(max(gesamt, 0), 37.9 * 1 + 77.4 * 2)
    else:
        energie = sum(p / 100 * kapazitaet[c] for (jm, c, p) in ladungen if jm == (j, m))
        ev = min(max(gesamt, 0), energie)
    gedeckt = min(max(gesamt - netz, 0), pv)
    ueberschuss = max(pv - gedeckt, 0)
    anteil = min(max(netz / gesamt, 0), 1) if gesamt > 0 else 0
    ev_netz = anteil * ev
    monate.append(dict(gesamt=gesamt, netz=netz, pv=pv, ev=ev, haus=max(gesamt - ev, 0), evNetz=ev_netz,
                       ueberschuss=ueberschuss, verschiebbar=min(ueberschuss, ev_netz)))

fenster = monate[-12:]
summe = {k: sum(mo[k] for mo in fenster) for k in fenster[0]}
summe["monate"] = len(fenster)
summe["ersparnis"] = sum((bezug - einspeisung) * mo["verschiebbar"] for mo in fenster)
print(json.dumps(summe))
